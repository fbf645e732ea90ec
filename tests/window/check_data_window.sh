#!/bin/sh
# Runs inside a virtual display with a prepared data.db in the working
# directory: starts PROGRAM, screenshots its window into OUT/sidebar.png once
# the game list shows (the count badge at the right end of the sidebar row at
# X Y), clicks that entry, and screenshots the window into OUT/table.png once
# the main area, right of the 280-pixel sidebar, no longer shows the welcome
# card and has settled. Each wait ends after DEADLINE_SECONDS (180): a slow
# start only delays it. Everything the program printed follows after "OUTPUT".
set -u
program=$1 out=$2 click_x=$3 click_y=$4
. "$(dirname "$0")/start_program.sh"

shoot() { import -window "$window" "$1" 2>/dev/null; }
number() { case $1 in '' | *[!0-9]*) echo 0 ;; *) echo "$1" ;; esac; }
# The number of colours in the part WxH+X+Y of a screenshot (0 when unreadable).
colours() { number "$(convert "$1" -crop "$2" +repage -format '%k' info: 2>/dev/null)"; }
# The number of pixels that differ between the same part of two screenshots
# (0 when either is unreadable).
differ() {
  convert "$1" -crop "$3" +repage "$out/a.png" 2>/dev/null && convert "$2" -crop "$3" +repage "$out/b.png" 2>/dev/null &&
    number "$(compare -metric AE "$out/a.png" "$out/b.png" null: 2>&1)" || echo 0
  rm -f "$out/a.png" "$out/b.png"
}
running() { in_time && kill -0 "$pid" 2>/dev/null; }

if [ -n "$window" ]; then
  start_deadline
  while running && ! grep -q '^Loaded [0-9]* lottery types' "$log"; do sleep 0.2; done
  badge="70x24+200+$((click_y - 12))"
  while shoot "$out/sidebar.png" && [ "$(colours "$out/sidebar.png" "$badge")" -le 8 ] && running; do sleep 0.2; done
  took LISTED
  xdotool mousemove --window "$window" "$click_x" "$click_y" click 1
  start_deadline
  while running && ! grep -q '^Loaded [0-9]* records' "$log"; do sleep 0.2; done
  main=920x800+280+0
  while shoot "$out/table.png" && [ "$(differ "$out/sidebar.png" "$out/table.png" "$main")" -le 10000 ] && running; do
    sleep 0.2
  done
  cp "$out/table.png" "$out/previous.png"
  while shoot "$out/table.png" && [ "$(differ "$out/previous.png" "$out/table.png" "$main")" != 0 ] && running; do
    cp "$out/table.png" "$out/previous.png"
    sleep 0.2
  done
  rm -f "$out/previous.png"
  took TABLE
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
