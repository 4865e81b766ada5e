#!/usr/bin/env bash
# Milliseconds per page at 600 dpi with --verify --pages, for each example
# job repeated, this tree against an earlier commit in one run: the earlier
# commit is checked out in a temporary git worktree and built there. Both on
# one core (taskset -c 0), and this tree on its default number of threads
# too. Writes nothing in this tree but build/native.
# Usage: tools/page-speed.sh [BASE_COMMIT] [PAGES_PER_EXAMPLE]
#        (default: where this branch left main, 10 pages)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base=${1:-$(git -C "$root" merge-base HEAD main)}
pages=${2:-10}
work=$(mktemp -d)
cleanup() {
  git -C "$root" worktree remove --force "$work/base" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$root/tools/build.sh" native > /dev/null
new="$root/build/native/bcfilt-host"
git -C "$root" worktree add --detach "$work/base" "$base" > /dev/null 2>&1
cmake -S "$work/base" -B "$work/base-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBCFILT_BENCH=OFF > /dev/null
cmake --build "$work/base-build" -j "$(nproc)" --target bcfilt-host bcfilt > /dev/null
old="$work/base-build/bcfilt-host"

# ms per page of one run (its pages counted): HOST [OPTIONS...]
ms_per_page() {
  local start end printed
  start=$(date +%s%N)
  # A job whose symbols do not all decode exits 3 to 5: the table says so.
  "$@" --verify --pages "$work/pages" -o /dev/null "$work/job.pcl" > "$work/table" 2> /dev/null || true
  end=$(date +%s%N)
  tail -n 1 "$work/table" | grep -q decoded || { echo "page-speed: no verify table from $*" >&2; exit 1; }
  printed=$(find "$work/pages" -name 'page-*.png' | wc -l)
  [ "$printed" -gt 0 ] || { echo "page-speed: no pages from $*" >&2; exit 1; }
  echo $(( (end - start) / 1000000 / printed ))
}

echo "ms per page at 600 dpi (--verify --pages), $pages pages per job; base $(git -C "$root" rev-parse --short "$base")"
printf '%-16s %12s %12s %7s %14s\n' job "base 1 core" "now 1 core" ratio "now $(nproc) cores"
total_old=0 total_new=0 total_threads=0 count=0
for example in "$root"/examples/*.pcl; do
  for ((i = 0; i < pages; ++i)); do cat "$example"; done > "$work/job.pcl"
  o=$(ms_per_page taskset -c 0 "$old")
  n=$(ms_per_page taskset -c 0 "$new" -j 1)
  t=$(ms_per_page "$new")
  total_old=$((total_old + o)) total_new=$((total_new + n)) total_threads=$((total_threads + t))
  count=$((count + 1))
  awk -v j="$(basename "$example" .pcl)" -v o="$o" -v n="$n" -v t="$t" \
    'BEGIN { printf "%-16s %12d %12d %7.2f %14d\n", j, o, n, o / n, t }'
done
awk -v o="$total_old" -v n="$total_new" -v t="$total_threads" -v c="$count" \
  'BEGIN { printf "%-16s %12d %12d %7.2f %14d\n", "mean", o / c, n / c, o / n, t / c }'
