#!/bin/sh
# Runs inside a virtual display with a prepared data.db in the working
# directory: starts PROGRAM, screenshots the game list into OUT/sidebar.png,
# clicks the sidebar entry at X Y, and screenshots the game's table into
# OUT/table.png. Everything the program printed follows after "OUTPUT".
set -u
program=$1 out=$2 click_x=$3 click_y=$4
. "$(dirname "$0")/start_program.sh"
if [ -n "$window" ]; then
  # The game list arrives with the first commands; give the page time to render it.
  for _ in $(seq 1 50); do grep -q '^Loaded [0-9]* lottery types' "$log" && break; sleep 0.2; done
  sleep "${SETTLE_SECONDS:-2}"
  import -window root "$out/sidebar.png"
  xdotool mousemove --window "$window" "$click_x" "$click_y" click 1
  for _ in $(seq 1 50); do grep -q '^Loaded [0-9]* records' "$log" && break; sleep 0.2; done
  sleep "${SETTLE_SECONDS:-2}"
  import -window root "$out/table.png"
  echo "SIDEBAR_COLOURS $(convert "$out/sidebar.png" -format '%k' info:)"
  echo "TABLE_DIFFERS $(compare -metric AE "$out/sidebar.png" "$out/table.png" null: 2>&1)"
else
  echo "NO WINDOW"
fi
kill "$pid" 2>/dev/null
wait "$pid"
echo "OUTPUT"
cat "$log"
rm -f "$log"
