#!/usr/bin/env bash
# Builds the program and the libFuzzer targets of tests/fuzz with clang in a
# build folder of their own (so the core is compiled by clang as well as by
# g++), then runs each target over its seeds and fuzzes it for a bounded time
# from a scratch copy of them (the checked-in seeds stay as they are). A
# crash, a sanitizer report or a broken promise of a target fails the run;
# the input that did it is kept in build/fuzz/crashes/<target>/.
# Usage: scripts/fuzz.sh [seconds of fuzzing in all, default 60]
# The time is shared out among the targets, which run side by side on a
# quarter of the cores; each target gets at least 5 seconds. An input may be
# up to 64 KiB long and take at most 5 seconds, so a path that grows worse
# than linearly is found as a time-out; a target's own options (CMakeLists.txt
# of tests/fuzz) override these.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
total=${1:-60}
build="$root/build/fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVNTR_FUZZ=ON -DVNTR_BUILD_TESTS=OFF -DVNTR_BUILD_BENCH=OFF >/dev/null
ninja -C "$build"

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
list="$build/tests/fuzz/fuzz_targets.txt"
jobs=$(( $(nproc) / 4 )); [ "$jobs" -ge 1 ] || jobs=1
targets=$(wc -l <"$list")
seconds=$(( total * jobs / (targets > 0 ? targets : 1) )); [ "$seconds" -ge 5 ] || seconds=5

# One target: its seeds once, then fuzzing; the log goes to build/fuzz/logs.
# Options of the target's own (after the seed folder) override the defaults.
fuzz_one() {
  local name=$1 seeds=$2
  shift 2
  local corpus="$build/corpus/$name" crashes="$build/crashes/$name" log="$build/logs/$name.log"
  rm -rf "$corpus" "$crashes"
  mkdir -p "$corpus" "$crashes" "$build/logs"
  cp "$seeds"/* "$corpus/"
  if "$build/tests/fuzz/$name" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=5 "$@" \
      -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1; then
    echo "$name: no fault in $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs"
  else
    echo "$name: FAULT, see $log and $crashes" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
}
export -f fuzz_one
export build seconds

echo "== fuzzing every outside input for ${seconds}s each =="
status=0
xargs -P "$jobs" -L 1 bash -c 'fuzz_one "$0" "$@"' <"$list" || status=$?
exit "$status"
