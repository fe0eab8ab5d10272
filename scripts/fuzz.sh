#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and runs each for a
# bounded time from its seeds (a scratch copy: the checked-in seeds stay as they
# are). Usage: scripts/fuzz.sh [seconds per target, default 30]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed: the fuzz run is skipped" >&2
  exit 0
fi
build="$root/build/fuzz"
cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build"
corpus="$build/corpus-bgl"
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$root/tests/fuzz/seeds/bgl/"* "$corpus/"
echo "== BGL decoder fuzzing for ${seconds}s =="
"$build/bgl_decoder_fuzz" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
