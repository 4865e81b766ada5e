#!/usr/bin/env bash
# Instructions per input byte of the filter (callgrind's count inside
# filt_exec_1) for the jobs of bench/filter_bench.cpp: text-heavy,
# raster-heavy, host-language-heavy, driver-like (a soft font per page, every
# word positioned), the label job (a symbol every 2 KB) beside its text alone
# and its symbols alone, and text-heavy with 128 find-and-replace pairs (none
# matching, then 8 matching). Unlike a timing, the count does not depend on
# the machine's load. Builds filter_bench in build/native first. With
# --portable the library is built with the controllers' word-at-a-time steps
# only (BCFILT_PORTABLE_SCAN, in build/native-portable): the count of the
# path the controllers take, with x86_64's instructions.
# The last lines compare the label job with its parts: its instructions less
# its symbols' own, over those of its text alone (goal: at most 1.5).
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

# <job>,<pairs>,<matching pairs>
runs=("0,0,0" "1,0,0" "2,0,0" "3,0,0" "4,0,0" "5,0,0" "6,0,0" "0,128,0" "0,128,8")
for run in "${runs[@]}"; do
  out="$work/callgrind.$run"
  line=$(valgrind --tool=callgrind --toggle-collect='filt_exec_1' --callgrind-out-file="$out" \
           "$build/filter_bench" --one-pass="$run" 2> "$work/log") || {
    cat "$work/log" >&2; echo "bench-instructions: job $run failed" >&2; exit 1; }
  read -r name bytes _ <<< "$line"
  instructions=$(callgrind_annotate "$out" 2> /dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }')
  IFS=, read -r _ pairs matching <<< "$run"
  label=$name
  [ "$pairs" = 0 ] || label="$name+${pairs}pairs"
  [ "$matching" = 0 ] || label="$label($matching matching)"
  echo "$name $instructions" >> "$work/totals"
  awk -v l="$label" -v i="$instructions" -v b="$bytes" \
    'BEGIN { printf "%-36s %12d instructions  %6.2f per byte\n", l, i, i / b }'
  if [ "$verbose" = -v ]; then
    callgrind_annotate --inclusive=no "$out" 2> /dev/null | sed -n '/^Ir/,$p' | sed -n '3,14p'
    echo
  fi
done
awk '$1 == "label" && !whole { whole = $2 } $1 == "label_text" { text = $2 } $1 == "label_symbols" { symbols = $2 }
  END { printf "label less its symbols, over its text alone: %.2fx (goal 1.5x)\n", (whole - symbols) / text }' "$work/totals"
