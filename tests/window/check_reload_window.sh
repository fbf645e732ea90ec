#!/bin/sh
# Runs inside a virtual display with a prepared data.db in the working directory: starts PROGRAM and, once the
# start-up's data check has ended, clicks the sidebar's title (which does nothing) so that the window takes the keys,
# and presses F5; once the program has loaded the game list and ended a data check again, it does the same with
# Ctrl+R. "RELOADED <key> <game lists> <data checks>" gives how many of each the program had logged by then. Then it
# clicks the first game, at X Y, and screenshots the window into OUT/table.png once the main area, right of the
# 280-pixel sidebar and above the version badge, shows at least GREEN pixels of that game's green balls (#4caf50);
# "BALLS <green>" gives their count. Each wait ends after DEADLINE_SECONDS (180), a slow start only delays it; one
# that ends there prints "TIMED OUT waiting for <what>" and the script goes on as far as it can. Everything the
# program printed follows after "OUTPUT".
set -u
program=$1 out=$2 click_x=$3 click_y=$4 green_least=$5
. "$(dirname "$0")/start_program.sh"

. "$(dirname "$0")/screenshots.sh"

count() { grep -cF "$1" "$log"; }
game_lists() { count 'Loading lottery types from database...'; }
data_checks() { count '[DataUpdate] Results:'; }
# Both the game list and the data check of load $1 (counted from 1) have been logged.
load_ended() { [ "$(game_lists)" -ge "$1" ] && [ "$(data_checks)" -ge "$1" ]; }
balls_shown() { shoot "$out/table.png" && [ "$(near "$out/table.png" "$main" '#4caf50')" -ge "$green_least" ]; }

if [ -n "$window" ]; then
  main=920x740+280+0
  await "the start-up's game list and data check" load_ended 1 && took STARTED
  loads=1
  for key in F5 ctrl+r; do
    xdotool mousemove --window "$window" 140 30 click 1
    xdotool key "$key"
    loads=$((loads + 1))
    await "the game list and data check after $key" load_ended "$loads" && took "RELOADED_$key"
    echo "RELOADED $key $(game_lists) $(data_checks)"
  done
  xdotool mousemove --window "$window" "$click_x" "$click_y" click 1
  await "the first game's green balls" balls_shown && took TABLE
  echo "BALLS $(near "$out/table.png" "$main" '#4caf50')"
else
  echo "NO WINDOW"
fi
stop_and_report
