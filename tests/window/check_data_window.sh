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

. "$(dirname "$0")/screenshots.sh"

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
stop_and_report
