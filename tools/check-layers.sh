#!/usr/bin/env bash
# Fails when a library source includes a file of a higher layer or of a
# sibling folder: dependencies run one way, from the entry points down to the
# host binding (docs/architecture.md).
#   plugin/ -> parser/ -> symbols/ -> linear/ matrix/ postal/ -> request/ -> host/ -> include/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

rank() {
  case "$1" in
    plugin) echo 6 ;; parser) echo 5 ;; symbols) echo 4 ;;
    linear | matrix | postal) echo 3 ;;
    request) echo 2 ;; host) echo 1 ;; include | bcfilt) echo 0 ;;
    *) echo -1 ;;
  esac
}

failures=0
edges=0
for dir in plugin parser symbols linear matrix postal request host; do
  [ -d "$dir" ] || continue
  own=$(rank "$dir")
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/^[^:]*:[0-9]+:#include [<"]([^/">]+)\/.*$/\1/' <<< "$line")
    [ "$target" = "$line" ] && continue # an include without a folder
    [ "$target" = "$dir" ] && continue
    theirs=$(rank "$target")
    [ "$theirs" -lt 0 ] && continue # not one of ours
    edges=$((edges + 1))
    if [ "$theirs" -ge "$own" ]; then
      echo "check-layers: ${line%%#include*} includes ${line#*#include } (from $dir/ up to $target/)" >&2
      failures=$((failures + 1))
    fi
  done < <(grep -Hn '^#include [<"][a-z_]*/' "$dir"/*.h "$dir"/*.cpp "$dir"/*.inc 2>/dev/null || true)
done

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures include(s) against the layers" >&2
  exit 1
fi
echo "check-layers: $edges includes between folders, all downward"
