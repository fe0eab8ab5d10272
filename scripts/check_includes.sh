#!/usr/bin/env bash
# Fails when a file of src/ includes against the one direction of the folders:
#   base <- platform <- foundation <- records <- status <- update <- aircraft
#        <- simlink <- airports <- traffic <- parking <- ui <- frame
# (a folder may include its own files and any folder to its left), or when code
# outside the frame reaches the frame's table of calls. Prints every offending
# line. Where a lower folder needs a call of a higher one, the higher one hands
# it down at start-up (the frame's gf_connectUnits). With --count it prints, for
# each boundary, the number of includes that cross it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/src"

order=(base platform foundation records status update aircraft simlink airports traffic parking ui frame)

rank() {
  local i
  for i in "${!order[@]}"; do
    if [ "${order[$i]}" = "$1" ]; then
      echo "$i"
      return
    fi
  done
  echo ""
}

count=false
[ "${1:-}" = "--count" ] && count=true
crossings=()  # "own theirs" of every include between two folders

status=0
while IFS= read -r file; do
  folder=${file%%/*}
  [ "$folder" = "$file" ] && continue  # the process entry (src/main.cpp) may include anything
  own=$(rank "$folder")
  if [ -z "$own" ]; then
    echo "src/$file: folder '$folder' has no place in the include order (add it to scripts/check_includes.sh)"
    status=1
    continue
  fi
  while IFS=: read -r line target; do
    dir=${target%%/*}
    [ "$dir" = "$target" ] && continue  # a file beside it
    theirs=$(rank "$dir")
    [ -z "$theirs" ] && continue  # not one of our folders
    [ "$theirs" != "$own" ] && crossings+=("$own $theirs")
    if [ "$theirs" -gt "$own" ]; then
      echo "src/$file:$line: includes \"$target\": $folder must not include $dir"
      status=1
    fi
  done < <(grep -n -o -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"' "$file" | sed -E 's/^([0-9]+):.*"([^"]+)"$/\1:\2/')
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort)

# The frame's table of calls is the frame's own: no locator for other units.
if grep -rn --include='*.h' --include='*.cpp' -E '\bgf_frameServices\b|\bFrameServices\b' . | grep -v '^\./frame/'; then
  echo "the frame's table of calls is used outside src/frame (above)"
  status=1
fi

if $count; then
  for ((b = 0; b + 1 < ${#order[@]}; b++)); do
    n=0
    for pair in "${crossings[@]}"; do
      read -r own theirs <<<"$pair"
      [ "$theirs" -le "$b" ] && [ "$own" -gt "$b" ] && n=$((n + 1))
    done
    echo "${order[$b]} <- ${order[$((b + 1))]}: $n includes cross"
  done
fi

[ "$status" -eq 0 ] && echo "includes: one direction"
exit "$status"
