# Sourced by the window scripts: starts $program with its output in $log,
# its process id in $pid, and waits for its window "Tallyvane" ($window,
# empty when none appeared within $deadline_seconds). With $program_input
# naming a fifo, the program reads it as its standard input and the script
# holds its writing end as descriptor 3: closing that ends the input. With
# $program_stderr "full" the program's standard error is /dev/full (a log file
# on a full disk), with "closed" it starts without one; $log then holds only
# its standard output.
log=$(mktemp)
# On two fully loaded cores a step was seen to take 70 s.
deadline_seconds=${DEADLINE_SECONDS:-180}
# Run in the background, so that exec makes the program the process $! names.
launch() {
  case ${program_stderr:-} in
    full) exec "$program" >"$log" 2>/dev/full ;;
    closed) exec "$program" >"$log" 2>&- ;;
    *) exec "$program" >"$log" 2>&1 ;;
  esac
}
if [ -n "${program_input:-}" ]; then
  launch <"$program_input" &
  pid=$!
  exec 3>"$program_input"
else
  launch &
  pid=$!
fi
started=$(date +%s)
# Prints how long the program took to reach a step ("PAINTED", ...), also
# to the file $WAITS_LOG when set, for timing a whole run of the tests.
took() {
  echo "$1 AFTER $(($(date +%s) - started)) s"
  [ -z "${WAITS_LOG:-}" ] || echo "$(basename "$program") $1 AFTER $(($(date +%s) - started)) s" >>"$WAITS_LOG"
}

# True until $deadline_seconds have passed since start_deadline.
start_deadline() { deadline=$(($(date +%s) + deadline_seconds)); }
in_time() { [ "$(date +%s)" -lt "$deadline" ]; }
running() { in_time && kill -0 "$pid" 2>/dev/null; }
# Tries the command $2... again and again until it succeeds, for $deadline_seconds at most; when they pass or
# the program ends first, prints "TIMED OUT waiting for $1" and fails.
await() {
  what=$1
  shift
  start_deadline
  while running; do
    "$@" && return 0
    sleep 0.2
  done
  echo "TIMED OUT waiting for $what"
  return 1
}

# Polled rather than --sync: a search dies when a window vanishes under it.
window=
start_deadline
while in_time && kill -0 "$pid" 2>/dev/null; do
  window=$(xdotool search --onlyvisible --name '^Tallyvane$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -z "$window" ] || took WINDOW
