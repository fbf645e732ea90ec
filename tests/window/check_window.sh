#!/bin/sh
# Runs inside a virtual display: starts PROGRAM, waits for its window
# "Tallyvane", prints the window's size, its minimum size and its icon's size, screenshots the screen into SHOT and
# prints the number of colours inside the window (1 for a blank page). The screenshot is taken again until the page
# has painted (more than 16 colours), the program ended or DEADLINE_SECONDS (180) passed: a slow start only delays it.
# With "wait", the program is expected to close its window by itself once its input ends, which it does after the
# screenshot; otherwise it is stopped after the screenshot.
# Everything the program printed follows after a line "OUTPUT".
set -u
program=$1 shot=$2 mode=${3:-stop}
program_input=
if [ "$mode" = wait ]; then
  program_input=$(mktemp -u)
  mkfifo "$program_input"
fi
. "$(dirname "$0")/start_program.sh"
if [ -n "$window" ]; then
  geometry=$(xwininfo -id "$window" |
    awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
         END {print w "x" h "+" x "+" y}')
  echo "SIZE ${geometry%%+*}" | tr x ' '
  xprop -id "$window" WM_NORMAL_HINTS | awk '/minimum size/ {print "MINSIZE " $5 " " $7}'
  xprop -id "$window" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/ICON \1 \2/p' | head -n 1
  colours=0
  start_deadline
  while :; do
    import -window root "$shot" 2>/dev/null &&
      colours=$(convert "$shot" -crop "$geometry" +repage -format '%k' info: 2>/dev/null) || colours=0
    case $colours in '' | *[!0-9]*) colours=0 ;; esac
    [ "$colours" -gt 16 ] && break
    in_time && kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  echo "COLOURS $colours"
  took PAINTED
else
  echo "NO WINDOW"
fi
if [ -n "$program_input" ]; then
  exec 3>&-
  rm -f "$program_input"
fi
if [ "$mode" = wait ]; then
  start_deadline
  while in_time && kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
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
