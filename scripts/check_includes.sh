#!/usr/bin/env bash
# Fails when a file of src/ includes against the one direction of the folders:
#   base <- platform <- foundation <- {records status aircraft traffic simlink airports parking ui update} <- frame
# (a folder may include its own files, any folder to its left, and the folders
# of its own rank), or when code outside the frame reaches the frame's table of
# calls. Prints every offending line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/src"

rank() {
  case "$1" in
    base) echo 0 ;;
    platform) echo 1 ;;
    foundation) echo 2 ;;
    records | status | aircraft | traffic | simlink | airports | parking | ui | update) echo 3 ;;
    frame) echo 4 ;;
    *) echo "" ;;
  esac
}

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

[ "$status" -eq 0 ] && echo "includes: one direction"
exit "$status"
