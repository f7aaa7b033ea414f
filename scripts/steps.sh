# Sourced by scripts/run.sh and scripts/test.sh: each step's output goes to a
# log and the terminal shows one line per step; a step that fails shows the
# end of its log (all of it with VERBOSE=1, which also shows every step's
# output as it comes).

# step LOG WHAT COMMAND...: runs COMMAND with its output in LOG.
step() {
  local log=$1 what=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  if [ "${VERBOSE:-0}" = 1 ]; then
    echo "== $what"
    "$@" 2>&1 | tee "$log"
    return "${PIPESTATUS[0]}"
  fi
  echo "$what (log: $log)"
  local status=0
  "$@" > "$log" 2>&1 || status=$?
  if [ "$status" != 0 ]; then
    echo "$what failed (exit status $status); the end of $log:" >&2
    tail -n "${LOG_LINES:-60}" "$log" >&2
  fi
  return "$status"
}
