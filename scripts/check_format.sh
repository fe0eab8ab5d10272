#!/usr/bin/env bash
# Lists the C++ files of src/, tests/, tools/ and bench/ that differ from the
# style in .clang-format and fails when there is one. With --fix, formats them
# in place instead. Without clang-format installed it says so and passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if ! command -v clang-format >/dev/null 2>&1; then
  echo "format: clang-format is not installed; not checked"
  exit 0
fi

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
  'bench/*.cpp' 'bench/*.h')

if [ "${1:-}" = "--fix" ]; then
  clang-format -i --style=file "${files[@]}"
  echo "format: ${#files[@]} files formatted"
  exit 0
fi

status=0
for file in "${files[@]}"; do
  if ! clang-format --style=file --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "$file: differs from .clang-format (scripts/check_format.sh --fix formats it)"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "format: every file as .clang-format has it"
exit "$status"
