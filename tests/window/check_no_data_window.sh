#!/bin/sh
# Runs inside a virtual display in a folder where no data.db can be found: starts PROGRAM and screenshots its
# window into OUT/sidebar.png once its dark sidebar has painted either of its outcomes: a line of text in the first
# entry of the game list (centred at Y) reaching at least WIDE pixels from the window's left edge, or a count badge
# at the right end of one of the seven game rows (Y, Y + STEP, ..., the first one aside, where a long text may reach).
# "FIRST_ENTRY_RIGHT <x>" gives where the text of the first entry ends, "BADGES <n>" in how many of those rows a
# badge shows.
# Then it rests the pointer on the sidebar's title, screenshots the window into OUT/before.png once the main area
# (right of the 280-pixel sidebar, above the version badge) has settled, clicks where the first game would be and
# moves the pointer onto the row at HOVER_Y. Once that row shows its hover highlight, the click has been handled
# too (the page takes its input in order), and the window goes into OUT/after.png: "MAIN_CHANGED <pixels>" gives
# how many pixels of the main area the click changed, "BALLS <pixels>" how many there show a ball colour.
# Each wait ends after DEADLINE_SECONDS (180), a slow start only delays it; one that ends there prints
# "TIMED OUT waiting for <what>" and the script goes on as far as it can. Everything the program printed follows
# after "OUTPUT".
set -u
program=$1 out=$2 first_y=$3 step=$4 wide=$5 hover_y=$6
. "$(dirname "$0")/start_program.sh"

. "$(dirname "$0")/screenshots.sh"

# The page has painted its dark sidebar (a blank page is light all over).
sidebar_painted() { [ "$(number "$(convert "$1" -crop 280x700+0+60 +repage -colorspace gray -format '%[fx:round(100*mean)]' info: 2>/dev/null)")" -lt 30 ]; }
sidebar_outcome() {
  shoot "$out/sidebar.png" && sidebar_painted "$out/sidebar.png" &&
    { [ "$(first_entry_right "$out/sidebar.png" 224)" -ge "$wide" ] || [ "$(badges "$out/sidebar.png" 1 2 3 4 5 6)" -gt 0 ]; }
}
main_settled() {
  cp "$out/before.png" "$out/previous.png" 2>/dev/null && shoot "$out/before.png" &&
    [ "$(differ "$out/previous.png" "$out/before.png" "$main")" = 0 ]
}
hovered() { shoot "$out/after.png" && [ "$(differ "$out/before.png" "$out/after.png" "$hover_row")" -gt 0 ]; }

if [ -n "$window" ]; then
  main=920x740+280+0
  hover_row=$(row 240 20 "$hover_y")
  await "the sidebar's game list or its message" sidebar_outcome && took SIDEBAR
  echo "FIRST_ENTRY_RIGHT $(first_entry_right "$out/sidebar.png" 224)"
  echo "BADGES $(badges "$out/sidebar.png" 1 2 3 4 5 6)"
  xdotool mousemove --window "$window" 140 30
  shoot "$out/before.png"
  await "the main area to settle" main_settled
  rm -f "$out/previous.png"
  xdotool mousemove --window "$window" 77 "$first_y" click 1 mousemove --window "$window" 77 "$hover_y"
  await "the hover highlight at $hover_y" hovered && took CLICKED
  echo "MAIN_CHANGED $(differ "$out/before.png" "$out/after.png" "$main")"
  balls=0
  for colour in '#f44336' '#2196f3' '#4caf50' '#9c27b0' '#ff9800'; do
    balls=$((balls + $(near "$out/after.png" "$main" "$colour")))
  done
  echo "BALLS $balls"
else
  echo "NO WINDOW"
fi
stop_and_report
