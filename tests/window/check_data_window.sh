#!/bin/sh
# Runs inside a virtual display with a prepared data.db in the working
# directory: starts PROGRAM, screenshots its window into OUT/sidebar.png once
# the game list shows (the count badge at the right end of the sidebar row at
# X Y), clicks that entry, and screenshots the window into OUT/table.png once
# the main area, right of the 280-pixel sidebar, shows at least RED pixels of
# the red balls' #f44336 and BLUE of the blue balls' #2196f3 and has settled;
# "BALLS <red> <blue>" gives the counts there. Each wait ends after
# DEADLINE_SECONDS (180), a slow start only delays it; one that ends there
# prints "TIMED OUT waiting for <what>" and the script goes on as far as it
# can. Everything the program printed follows after "OUTPUT".
set -u
program=$1 out=$2 click_x=$3 click_y=$4 red_least=$5 blue_least=$6
. "$(dirname "$0")/start_program.sh"

shoot() { import -window "$window" "$1" 2>/dev/null; }
number() { case $1 in '' | *[!0-9]*) echo 0 ;; *) echo "$1" ;; esac; }
# The number of colours in the part WxH+X+Y of a screenshot (0 when unreadable).
colours() { number "$(convert "$1" -crop "$2" +repage -format '%k' info: 2>/dev/null)"; }
# The number of pixels near the colour $3 in the part $2 of a screenshot (0 when unreadable). The fuzz keeps
# Element Plus's own blue (#409eff, the sort button) apart from the blue balls.
near() {
  number "$(convert "$1" -crop "$2" +repage -alpha off -fuzz 5% -fill black +opaque "$3" -fill white -opaque "$3" \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null)"
}
# The number of pixels that differ between the same part of two screenshots
# (0 when either is unreadable).
differ() {
  convert "$1" -crop "$3" +repage "$out/a.png" 2>/dev/null && convert "$2" -crop "$3" +repage "$out/b.png" 2>/dev/null &&
    number "$(compare -metric AE "$out/a.png" "$out/b.png" null: 2>&1)" || echo 0
  rm -f "$out/a.png" "$out/b.png"
}
logged() { grep -q "$1" "$log"; }
listed() { shoot "$out/sidebar.png" && [ "$(colours "$out/sidebar.png" "$badge")" -gt 8 ]; }
balls_shown() {
  shoot "$out/table.png" && [ "$(near "$out/table.png" "$main" '#f44336')" -ge "$red_least" ] &&
    [ "$(near "$out/table.png" "$main" '#2196f3')" -ge "$blue_least" ]
}
settled() {
  cp "$out/table.png" "$out/previous.png" && shoot "$out/table.png" &&
    [ "$(differ "$out/previous.png" "$out/table.png" "$main")" = 0 ]
}

if [ -n "$window" ]; then
  badge="70x24+200+$((click_y - 12))"
  main=920x800+280+0
  await "the game list to load" logged '^Loaded [0-9]* lottery types'
  await "the game list to show" listed && took LISTED
  xdotool mousemove --window "$window" "$click_x" "$click_y" click 1
  await "the records to load" logged '^Loaded [0-9]* records'
  await "the table's red and blue balls" balls_shown
  await "the table to settle" settled && took TABLE
  rm -f "$out/previous.png"
  echo "SIDEBAR_COLOURS $(convert "$out/sidebar.png" -format '%k' info:)"
  echo "BALLS $(near "$out/table.png" "$main" '#f44336') $(near "$out/table.png" "$main" '#2196f3')"
else
  echo "NO WINDOW"
fi
kill "$pid" 2>/dev/null
wait "$pid"
echo "OUTPUT"
cat "$log"
rm -f "$log"
