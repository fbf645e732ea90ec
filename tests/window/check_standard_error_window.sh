#!/bin/sh
# Runs inside a virtual display with a prepared data.db in the working directory: starts PROGRAM with the standard
# error that $program_stderr names (see start_program.sh), so that no wait can read a log line: each waits on the
# window's paint. Screenshots the window into OUT/sidebar.png once a count badge shows at the right end of each of
# the seven game rows (centred at Y, Y + STEP, ...); "BADGES <n>" gives in how many, "FIRST_ENTRY_RIGHT <x>" where
# the light text of the first entry ends left of the badges (a message in place of the games reaches further).
# Then clicks the first game and screenshots the window into OUT/table.png once the main area, right of the
# 280-pixel sidebar and above the version badge, shows at least GREEN pixels of that game's green balls (#4caf50);
# "BALLS <green>" gives their count. Each wait ends after DEADLINE_SECONDS (180), a slow start only delays it; one
# that ends there prints "TIMED OUT waiting for <what>" and the script goes on as far as it can. Everything the
# program printed on its standard output follows after "OUTPUT".
set -u
program=$1 out=$2 first_y=$3 step=$4 green_least=$5
. "$(dirname "$0")/start_program.sh"

. "$(dirname "$0")/screenshots.sh"

listed() { shoot "$out/sidebar.png" && [ "$(badges "$out/sidebar.png" 0 1 2 3 4 5 6)" -eq 7 ]; }
balls_shown() { shoot "$out/table.png" && [ "$(near "$out/table.png" "$main" '#4caf50')" -ge "$green_least" ]; }

if [ -n "$window" ]; then
  main=920x740+280+0
  await "the seven games' counts" listed && took LISTED
  echo "BADGES $(badges "$out/sidebar.png" 0 1 2 3 4 5 6)"
  echo "FIRST_ENTRY_RIGHT $(first_entry_right "$out/sidebar.png" 145)"
  xdotool mousemove --window "$window" 77 "$first_y" click 1
  await "the first game's green balls" balls_shown && took TABLE
  echo "BALLS $(near "$out/table.png" "$main" '#4caf50')"
else
  echo "NO WINDOW"
fi
stop_and_report
