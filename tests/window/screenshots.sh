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
