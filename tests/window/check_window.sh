#!/bin/sh
# Runs inside a virtual display: starts PROGRAM, waits for its window
# "Tallyvane", prints the window's size, screenshots the screen into SHOT and
# prints the number of colours in it. With "wait", the program is expected to
# close its window by itself; otherwise it is stopped after the screenshot.
# Everything the program printed follows after a line "OUTPUT".
set -u
program=$1 shot=$2 mode=${3:-stop}
log=$(mktemp)
"$program" >"$log" 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tallyvane$' | head -n 1)
if [ -n "$window" ]; then
  xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print "SIZE " w " " h}'
  sleep "${SETTLE_SECONDS:-3}"
  import -window root "$shot"
  echo "COLOURS $(identify -format '%k' "$shot")"
else
  echo "NO WINDOW"
fi
if [ "$mode" = wait ]; then
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
fi
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  echo "STOPPED"
fi
wait "$pid"
echo "EXIT $?"
echo "OUTPUT"
cat "$log"
rm -f "$log"
