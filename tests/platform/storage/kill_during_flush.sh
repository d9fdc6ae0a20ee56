#!/usr/bin/env bash
# Kills a process that flushes the preference store in a loop, hundreds of times at random
# moments, and checks after every kill that the store is whole and holds one committed flush.
# The next round reopens the same store, so recovery after a kill is exercised too.
# usage: kill_during_flush.sh FLUSH_LOOP FLUSH_CHECK [ROUNDS]
set -euo pipefail
loop=$1
check=$2
rounds=${3:-300}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
store=$dir/data/preferences.sqlite
reported=0
killed_mid_run=0
for ((round = 1; round <= rounds; round++)); do
  : >"$dir/reported"
  "$loop" "$store" >"$dir/reported" 2>"$dir/stderr" &
  pid=$!
  # 0 to 79 ms: some kills land while the store is still opening, most in the middle of flushes.
  sleep "0.0$((RANDOM % 8))$((RANDOM % 10))"
  if kill -9 "$pid" 2>/dev/null; then killed_mid_run=$((killed_mid_run + 1)); fi
  wait "$pid" 2>/dev/null || true
  last=$(tail -n 1 "$dir/reported")
  if [ -n "$last" ]; then reported=$last; fi
  # The store may hold one flush more than was reported; the next round continues from it.
  if ! found=$("$check" "$store" "$reported"); then
    echo "round $round: the store is not one committed flush" >&2
    cat "$dir/stderr" >&2
    exit 1
  fi
  reported=$found
  if ls "$dir/data" | grep -q damaged; then
    echo "round $round: the store was moved aside as damaged" >&2
    cat "$dir/stderr" >&2
    exit 1
  fi
done
if [ "$reported" -lt 50 ] || [ "$killed_mid_run" -lt $((rounds / 2)) ]; then
  echo "only $reported flushes in $rounds rounds ($killed_mid_run killed while running): the test proved little" >&2
  exit 1
fi
echo "$rounds kills, $reported flushes committed, the store whole after each"
