#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/: clang, libFuzzer, ASan and UBSan) and runs
# them for a bounded time: the filter gets half of it, the encoder targets
# share the other half. Before that, checks on the seeds that the filter
# target's runs give the bytes of a freshly loaded module. Fails on any
# finding; the input that caused it is left in build/fuzz/findings/<target>/.
# Usage: tools/fuzz.sh [SECONDS] [libFuzzer options...]   (default 90 seconds)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-90}
shift || true

build="$root/build/fuzz"
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j "$(nproc)" > /dev/null

targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  [ "$name" = filter_fuzz ] || targets+=("$name")
done
filter_seconds=$seconds
share=0
if [ ${#targets[@]} -gt 0 ]; then
  filter_seconds=$(( (seconds + 1) / 2 ))
  share=$(( (seconds - filter_seconds) / ${#targets[@]} ))
  [ "$share" -ge 1 ] || share=1
fi

# run TARGET SECONDS MAX_LEN [OPTIONS] [SEED FOLDERS]: what the fuzzer finds
# goes to build/fuzz/corpus/TARGET (the first folder named, the only one
# libFuzzer writes to) and is kept for the next run; the committed corpus
# fuzz/corpus/TARGET, when there is one, seeds it too.
run() {
  local target=$1 time=$2 max_len=$3
  shift 3
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  local committed=()
  [ -d "$root/fuzz/corpus/$target" ] && committed=("$root/fuzz/corpus/$target")
  echo "== fuzzing $target for $time s"
  "$build/$target" -max_total_time="$time" -max_len="$max_len" -rss_limit_mb=2048 \
    -timeout=60 -print_final_stats=1 -artifact_prefix="$build/findings/$target/" \
    "$build/corpus/$target" "$@" "${committed[@]}"
}

# The filter target starts the module afresh for every run but hands it the
# work block the runs before left. Every run's output must be the one a
# freshly loaded module gives: each seed is run alone in a new process and
# all of them one after another in one process, and every digest compared.
check_reset() {
  local together="$build/digests-together" alone="$build/digests-alone"
  rm -f "$together" "$alone"
  echo "== filter_fuzz: runs after other inputs against fresh processes ($# inputs)"
  FILTER_FUZZ_DIGESTS="$together" "$build/filter_replay" "$@"
  for input in "$@"; do
    FILTER_FUZZ_DIGESTS="$alone" "$build/filter_replay" "$input"
  done
  if ! cmp -s "$together" "$alone"; then
    echo "filter_fuzz: a run after other inputs differs from a fresh start:" >&2
    diff "$alone" "$together" >&2 || true
    exit 1
  fi
}
check_reset "$root"/fuzz/seeds/*.pcl "$root"/examples/*.pcl

# The filter's seeds: the pass-through corpus cut into pieces no longer than
# max_len (longer inputs would only be truncated), and fuzz/seeds.
max_len=4096
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
for job in "$root"/tests/corpus/*.pcl; do
  split -b "$max_len" -d -a 3 "$job" "$seeds/$(basename "$job" .pcl)-"
done
for file in "$root"/fuzz/seeds/* "$root"/examples/*.pcl; do
  [ -f "$file" ] && cp "$file" "$seeds/"
done
# The filter's dictionary: keywords, terminators and escape sequences.
filter_options=()
[ -f "$root/fuzz/filter.dict" ] && filter_options+=(-dict="$root/fuzz/filter.dict")
run filter_fuzz "$filter_seconds" "$max_len" "${filter_options[@]}" "$@" "$seeds"

# Encoder targets: seeds in fuzz/seeds/<target>/ when there are any.
for target in "${targets[@]}"; do
  target_seeds=()
  [ -d "$root/fuzz/seeds/$target" ] && target_seeds=("$root/fuzz/seeds/$target")
  run "$target" "$share" 8192 "$@" "${target_seeds[@]}"
done
