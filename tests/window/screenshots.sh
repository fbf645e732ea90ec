# Sourced by the window scripts that measure screenshots of $window, after
# start_program.sh; $out names the folder they write into.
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

# Stops the program and prints everything it wrote after a line "OUTPUT".
stop_and_report() {
  kill "$pid" 2>/dev/null
  wait "$pid"
  echo "OUTPUT"
  cat "$log"
  rm -f "$log"
}

# The sidebar's rows, for the scripts that set $first_y (where its first game row is centred) and $step (from one
# game row to the next). The part of a row $1 wide from $2, centred at $3:
row() { echo "$1x24+$2+$(($3 - 12))"; }
# Where the light text of the first entry ends within the $2 pixels right of its icon (0 when it shows none).
first_entry_right() {
  box=$(convert "$1" -crop "$(row "$2" 50 "$first_y")" +repage -colorspace gray -threshold 30% \
    -bordercolor black -border 1 -trim -format '%w %X' info: 2>/dev/null)
  set -- $box
  if [ $# -eq 2 ] && [ "$1" -gt 1 ]; then echo $((50 - 1 + ${2#+} + $1)); else echo 0; fi
}
# In how many of the game rows $2... (0 the first) of the screenshot $1 a count badge shows at the right end.
badges() {
  image=$1 n=0
  shift
  for k in "$@"; do
    [ "$(colours "$image" "$(row 70 200 $((first_y + k * step)))")" -gt 8 ] && n=$((n + 1))
  done
  echo $n
}
