#!/bin/sh
# Runs inside a virtual display: starts PROGRAM, waits for its window
# "Tallyvane", prints the window's size, its minimum size and its icon's size, screenshots the screen into SHOT and
# prints the number of colours inside the window (1 for a blank page). The screenshot is taken again until the page
# has painted (more than 16 colours), the program ended or DEADLINE_SECONDS (180) passed: a slow start only delays it.
# With "wait", the program is expected to close its window by itself once its input ends, which it does after the
# screenshot; otherwise it is stopped after the screenshot.
# With a colour R,G,B as INDICATOR, the screen is then taken again until the data-sync indicator shows in the
# window's bottom-right corner (20 or more coloured pixels there), into SHOT with "-indicator" before its extension,
# and "INDICATOR <coloured> <showing>" gives how many of those pixels show that colour. Then the indicator is clicked,
# which forces a data update; once the program logged that run's start and end, the screen is taken again until
# the indicator shows that colour again (6 in 10 of its coloured pixels), and "FORCED <coloured> <showing>" gives the
# counts of the last screenshot. Each of these waits prints "TIMED OUT waiting for <what>" when it ends after
# DEADLINE_SECONDS.
# Everything the program printed follows after a line "OUTPUT".
set -u
program=$1 shot=$2 mode=${3:-stop} indicator_colour=${4:-}
program_input=
if [ "$mode" = wait ]; then
  program_input=$(mktemp -u)
  mkfifo "$program_input"
fi
. "$(dirname "$0")/start_program.sh"

# Prints "<coloured> <showing> <x> <y>" for the part WxH+X+Y of a screenshot,
# x and y the middle of the coloured pixels within it: the pixels whose
# channels spread more than 24 apart carry colour (the grey badge, the light
# page and the white-ish "v0.0.8" do not); one shows the colour
# $indicator_colour when it lies within 60 of it once both are stretched so
# their lowest channel is 0 and their highest 255. That stretch undoes the
# mixing with grey of a translucent glyph's smoothed edges. The browser test
# of the indicator (web/tests/browser/startup.browser.mjs) measures the same way.
indicator_pixels() {
  convert "$1" -crop "$2" +repage -depth 8 txt:- | awk -v colour="$indicator_colour" '
    # Returns the spread of the channels of rgb; only a pixel that carries
    # colour is stretched into out, since a grey one has no spread to divide by.
    function stretch(rgb, out,   low, high, i) {
      low = rgb[1]; high = rgb[1]
      for (i = 2; i <= 3; i++) { if (rgb[i] < low) low = rgb[i]; if (rgb[i] > high) high = rgb[i] }
      if (high - low <= 24) return high - low
      for (i = 1; i <= 3; i++) out[i] = (rgb[i] - low) * 255 / (high - low)
      return high - low
    }
    BEGIN { split(colour, c, ","); stretch(c, target) }
    /^[0-9]+,[0-9]+:/ {
      gsub(/[()]/, "", $2)
      split($2, p, ",")
      if (stretch(p, s) <= 24) next
      coloured++
      split($1, at, /[,:]/)
      x_sum += at[1]; y_sum += at[2]
      if ((s[1] - target[1]) ^ 2 + (s[2] - target[2]) ^ 2 + (s[3] - target[3]) ^ 2 <= 60 ^ 2) showing++
    }
    END { print coloured + 0, showing + 0, coloured ? int(x_sum / coloured) : 0, coloured ? int(y_sum / coloured) : 0 }'
}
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
  if [ -n "$indicator_colour" ]; then
    # The badge sits 10 pixels above the window's bottom and 15 left of its right edge, the indicator at its right end.
    set -- $(echo "$geometry" | tr x+ '  ')
    width=$1 height=$2
    corner="240x60+$(($3 + width - 240))+$(($4 + height - 60))"
    indicator_shot=${shot%.png}-indicator.png
    coloured=0 showing=0 middle_x=0 middle_y=0
    measure() {
      set -- $(import -window root "$indicator_shot" 2>/dev/null && indicator_pixels "$indicator_shot" "$corner")
      coloured=${1:-0} showing=${2:-0} middle_x=${3:-0} middle_y=${4:-0}
    }
    indicator_shown() { measure && [ "$coloured" -ge 20 ]; }
    # The syncing glyph of a forced update is a colour emoji, which this tells apart by its colour.
    indicator_in_colour() { indicator_shown && [ $((showing * 10)) -ge $((coloured * 6)) ]; }
    logged() { grep -qF "$1" "$log"; }
    forced_run_ended() {
      sed -n '/\[DataUpdate\] Force data update requested/,$p' "$log" |
        grep -qF '[DataUpdate] Data update completed. Total records updated:'
    }
    if await "the data-sync indicator" indicator_shown; then
      echo "INDICATOR $coloured $showing"
      took INDICATOR
      # Clicked in the middle of its coloured pixels; the pointer then leaves it, so that it is measured as before.
      xdotool mousemove --window "$window" $((width - 240 + middle_x)) $((height - 60 + middle_y)) click 1 \
        mousemove --window "$window" 10 10
      coloured=0 showing=0
      await "the forced data update to start" logged '[DataUpdate] Force data update requested' &&
        await "the forced data update to end" forced_run_ended &&
        await "the data-sync indicator in its colour after the forced update" indicator_in_colour
      echo "FORCED $coloured $showing"
      took FORCED
    else
      echo "INDICATOR $coloured $showing"
    fi
  fi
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
