#!/usr/bin/env bash
# The filtered streams of the examples and the pass-through corpus, whole and
# one byte per buffer, against the SHA-256 sums recorded in
# tests/stream-hashes.txt: a change of the plug-in that must not change what
# the printer receives is checked here byte for byte.
# Usage: tools/stream-hashes.sh [--update]   (build/native must be built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host="$root/build/native/bcfilt-host"
recorded="$root/tests/stream-hashes.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for job in "$root"/examples/*.pcl "$root"/tests/corpus/*.pcl; do
  name=${job#"$root"/}
  for split in 262144 1; do
    "$host" --buffer-size "$split" -o "$work/out" "$job"
    echo "$(sha256sum < "$work/out" | cut -d' ' -f1)  $name  buffer-size $split"
  done
done > "$work/now.txt"

if [ "${1:-}" = --update ]; then
  cp "$work/now.txt" "$recorded"
  echo "stream-hashes: recorded $(wc -l < "$recorded") streams"
elif ! diff -u "$recorded" "$work/now.txt"; then
  echo "stream-hashes: the filtered streams above changed (tools/stream-hashes.sh --update records them)" >&2
  exit 1
else
  echo "stream-hashes: $(wc -l < "$recorded") streams unchanged"
fi
