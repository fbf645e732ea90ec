#!/bin/sh
# Runs inside a virtual display: starts PROGRAM, waits for its window
# "Tallyvane", prints the window's size, its minimum size and its icon's size, screenshots the screen into SHOT and
# prints the number of colours inside the window (1 for a blank page). With "wait", the program is expected to
# close its window by itself; otherwise it is stopped after the screenshot.
# Everything the program printed follows after a line "OUTPUT".
set -u
program=$1 shot=$2 mode=${3:-stop}
. "$(dirname "$0")/start_program.sh"
if [ -n "$window" ]; then
  geometry=$(xwininfo -id "$window" |
    awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
         END {print w "x" h "+" x "+" y}')
  echo "SIZE ${geometry%%+*}" | tr x ' '
  xprop -id "$window" WM_NORMAL_HINTS | awk '/minimum size/ {print "MINSIZE " $5 " " $7}'
  xprop -id "$window" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/ICON \1 \2/p' | head -n 1
  sleep "${SETTLE_SECONDS:-3}"
  import -window root "$shot"
  echo "COLOURS $(convert "$shot" -crop "$geometry" +repage -format '%k' info:)"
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
