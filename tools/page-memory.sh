#!/usr/bin/env bash
# Peak memory of bcfilt-host drawing, writing and scanning long jobs at
# 600 dpi: an example page repeated 1, 50 and 500 times (each ends with a
# form feed), with --verify --pages, on one thread and on the default
# number. Pages are streamed, so the peak should not grow with the job.
# Usage: tools/page-memory.sh [EXAMPLE.pcl]   (builds build/native first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
example=${1:-$root/examples/warehouse.pcl}
"$root/tools/build.sh" native > /dev/null
host="$root/build/native/bcfilt-host"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-6s %-8s %10s %10s\n' pages threads "peak MiB" seconds
for pages in 1 50 500; do
  for ((i = 0; i < pages; ++i)); do cat "$example"; done > "$work/job.pcl"
  for threads in 1 default; do
    jobs=()
    [ "$threads" = default ] || jobs=(-j "$threads")
    /usr/bin/time -f '%M %e' -o "$work/time" "$host" "${jobs[@]}" --verify --pages "$work/pages" \
      -o /dev/null "$work/job.pcl" > "$work/table" 2> /dev/null || true
    tail -n 1 "$work/table" | grep -q "decoded" || { echo "page-memory: no verify table" >&2; exit 1; }
    read -r kib seconds < "$work/time"
    awk -v p="$pages" -v t="$threads" -v k="$kib" -v s="$seconds" \
      'BEGIN { printf "%-6s %-8s %10.1f %10s\n", p, t, k / 1024, s }'
  done
done
