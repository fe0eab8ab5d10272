#!/usr/bin/env bash
# Builds everything and runs the tests. Installs what is missing first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Where the time goes: each stage's wall time, printed at the end (also when a
# stage fails).
started=$(date +%s)
stage_start=$started
timings=()
lap() {
  local now
  now=$(date +%s)
  timings+=("$(printf '  %-34s %5d s' "$1" $((now - stage_start)))")
  stage_start=$now
}
print_timings() {
  echo "== time of each stage =="
  for line in "${timings[@]}"; do echo "$line"; done
  printf '  %-34s %5d s\n' "all" $(( $(date +%s) - started ))
}

xvfb_pid=""
cleanup() {
  print_timings
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

"$root/scripts/setup.sh"

# Includes run one way between the folders of src/ (see the script).
"$root/scripts/check_includes.sh"
lap "setup and include check"

# The tests run under AddressSanitizer and UndefinedBehaviorSanitizer; the tests
# labelled "tsan" (where threads meet) run once more under ThreadSanitizer.
build="$root/build/test"
tsan="$root/build/tsan"
cmake -S "$root" -B "$build" -G Ninja -DVNTR_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The build includes vntr_link_check: the whole core library linked, so that a
# function called somewhere and defined nowhere fails here.
ninja -C "$build"
lap "build (ASan+UBSan)"
cmake -S "$root" -B "$tsan" -G Ninja -DVNTR_TSAN=ON -DVNTR_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$tsan"
lap "build (TSan)"

# The window tests need a display: start a virtual one when none is set.
if [ -z "${DISPLAY:-}" ]; then
  # shellcheck source=scripts/virtual_display.sh
  source "$root/scripts/virtual_display.sh"
  start_virtual_display
fi

# Leaks inside the system's font and X libraries are theirs, not ours.
export ASAN_OPTIONS=abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
tsan_status=0
if (cd "$tsan" && ctest -N -L tsan | grep -q "Total Tests: [1-9]"); then
  echo "== tests under ThreadSanitizer =="
  (cd "$tsan" && ctest --output-on-failure -j "$(nproc)" --timeout 300 -L tsan) || tsan_status=$?
fi
lap "tests under TSan"

if [ "$tsan_status" -ne 0 ]; then echo "the ThreadSanitizer run failed; see above" >&2; fi

echo "== all tests =="
cd "$build"
status=0
ctest --output-on-failure -j "$(nproc)" --timeout 300 || status=$?
lap "all tests (ASan+UBSan)"

# Every outside input fuzzed with clang for a bounded time (also builds the core with clang).
fuzz_status=0
"$root/scripts/fuzz.sh" 60 || fuzz_status=$?
lap "fuzz (clang build and 60 s)"
[ "$status" -eq 0 ] && [ "$tsan_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ]
