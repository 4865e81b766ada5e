#!/usr/bin/env bash
# Instructions per input byte of the filter (callgrind's count inside
# filt_exec_1) for the jobs of bench/filter_bench.cpp: text-heavy,
# raster-heavy, host-language-heavy, and text-heavy with 128
# find-and-replace pairs. Unlike a timing, the count does not depend on the
# machine's load. Builds filter_bench in build/native first. With
# --portable the library is built with the controllers' word-at-a-time steps
# only (BCFILT_PORTABLE_SCAN, in build/native-portable): the count of the
# path the controllers take, with x86_64's instructions.
# Usage: tools/bench-instructions.sh [--portable] [-v]   (-v: the top functions per job)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/native"
configure=()
verbose=
for argument in "$@"; do
  case "$argument" in
    --portable) build="$root/build/native-portable"; configure=(-DBCFILT_PORTABLE_SCAN=ON) ;;
    -v) verbose=-v ;;
    *) echo "bench-instructions: unknown argument '$argument'" >&2; exit 2 ;;
  esac
done
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" > /dev/null
cmake --build "$build" --target filter_bench bcfilt -j "$(nproc)" > /dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for run in "0,0" "1,0" "2,0" "0,128"; do
  out="$work/callgrind.$run"
  line=$(valgrind --tool=callgrind --toggle-collect='filt_exec_1' --callgrind-out-file="$out" \
           "$build/filter_bench" --one-pass="$run" 2> "$work/log") || {
    cat "$work/log" >&2; echo "bench-instructions: job $run failed" >&2; exit 1; }
  read -r name bytes _ <<< "$line"
  instructions=$(callgrind_annotate "$out" 2> /dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }')
  pairs=${run#*,}
  label=$name; [ "$pairs" = 0 ] || label="$name+${pairs}pairs"
  awk -v l="$label" -v i="$instructions" -v b="$bytes" \
    'BEGIN { printf "%-28s %12d instructions  %6.2f per byte\n", l, i, i / b }'
  if [ "$verbose" = -v ]; then
    callgrind_annotate --inclusive=no "$out" 2> /dev/null | sed -n '/^Ir/,$p' | sed -n '3,14p'
    echo
  fi
done
