# Sourced by the window scripts: starts $program with its output in $log,
# its process id in $pid, and waits for its window "Tallyvane" ($window,
# empty when none appeared in 30 s).
log=$(mktemp)
"$program" >"$log" 2>&1 &
pid=$!
# Polled rather than --sync: a search dies when a window vanishes under it.
window=
for _ in $(seq 1 150); do
  window=$(xdotool search --onlyvisible --name '^Tallyvane$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.2
done
