#!/usr/bin/env bash
# Builds the filter's fuzz target (fuzz/: clang, libFuzzer, ASan and UBSan)
# and runs it for a bounded time. Fails on any finding; the input that caused
# it is left in build/fuzz/findings/.
# Usage: tools/fuzz.sh [SECONDS] [libFuzzer options...]   (default 90 seconds)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-90}
shift || true

build="$root/build/fuzz"
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j "$(nproc)" > /dev/null

# Seeds: the pass-through corpus cut into pieces no longer than max_len
# (longer inputs would only be truncated), and fuzz/seeds. What the fuzzer
# finds goes to build/fuzz/corpus and is kept for the next run.
max_len=4096
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$build/corpus" "$build/findings"
for job in "$root"/tests/corpus/*.pcl; do
  split -b "$max_len" -d -a 3 "$job" "$seeds/$(basename "$job" .pcl)-"
done

echo "== fuzzing the filter for $seconds s"
"$build/filter_fuzz" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 \
  -timeout=60 -print_final_stats=1 -artifact_prefix="$build/findings/" "$@" \
  "$build/corpus" "$seeds" "$root/fuzz/seeds"
