# Wall-clock timing for the benchmark scripts that run whole programs side by side:
# sourced, with $runs set by the script.

now() { date +%s.%N; }
elapsed() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.3f", e - s }'; }

# median COMMAND...: runs it $runs times (its output thrown away) and prints the
# median of the wall-clock seconds.
median() {
  local i s e
  for i in $(seq "$runs"); do
    s=$(now); "$@" >/dev/null 2>&1 || true; e=$(now)
    elapsed "$s" "$e"; echo
  done | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}
