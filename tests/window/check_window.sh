#!/bin/sh
# Runs inside a virtual display: starts PROGRAM, waits for its window
# "Tallyvane", prints the window's size, its minimum size and its icon's size, screenshots the screen into SHOT and
# prints the number of colours inside the window (1 for a blank page). The screenshot is taken again until the page
# has painted (more than 16 colours), the program ended or DEADLINE_SECONDS (180) passed: a slow start only delays it.
# With "wait", the program is expected to close its window by itself once its input ends, which it does after the
# screenshot; otherwise it is stopped after the screenshot.
# With a colour R,G,B as INDICATOR, the screen is then taken again until the data-sync indicator shows in the
# window's bottom-right corner (20 or more coloured pixels there), into SHOT with "-indicator" before its extension,
# and "INDICATOR <coloured> <showing>" gives how many of those pixels show that colour; "TIMED OUT waiting for the
# data-sync indicator" when it did not show within DEADLINE_SECONDS.
# Everything the program printed follows after a line "OUTPUT".
set -u
program=$1 shot=$2 mode=${3:-stop} indicator_colour=${4:-}
program_input=
if [ "$mode" = wait ]; then
  program_input=$(mktemp -u)
  mkfifo "$program_input"
fi
. "$(dirname "$0")/start_program.sh"

# Prints "<coloured> <showing>" for the part WxH+X+Y of a screenshot: the
# pixels whose channels spread more than 24 apart carry colour (the grey badge,
# the light page and the white-ish "v0.0.8" do not); one shows the colour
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
      if ((s[1] - target[1]) ^ 2 + (s[2] - target[2]) ^ 2 + (s[3] - target[3]) ^ 2 <= 60 ^ 2) showing++
    }
    END { print coloured + 0, showing + 0 }'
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
    corner=$(echo "$geometry" | tr x+ '  ' | { read -r w h x y && echo "240x60+$((x + w - 240))+$((y + h - 60))"; })
    indicator_shot=${shot%.png}-indicator.png
    pixels=
    indicator_shown() {
      pixels=$(import -window root "$indicator_shot" 2>/dev/null && indicator_pixels "$indicator_shot" "$corner")
      [ "${pixels%% *}" -ge 20 ] 2>/dev/null
    }
    await "the data-sync indicator" indicator_shown
    echo "INDICATOR $pixels"
    took INDICATOR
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
