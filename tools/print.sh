#!/usr/bin/env bash
# Runs a print job through the plug-in in the simulated printer and writes
# what the printer receives, to out/<job>/.
# Usage: tools/print.sh [JOB] [bcfilt-host options...]   (default: the example invoice)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
job=${1:-$root/examples/invoice.pcl}
shift || true

"$root/tools/setup.sh"
"$root/tools/build.sh" native > /dev/null

name=$(basename "$job")
out="$root/out/${name%.*}"
mkdir -p "$out"
"$root/build/native/bcfilt-host" --status-page "$out/status-page.txt" -o "$out/stream.out" "$@" "$job"
echo "print: $job -> $out/stream.out"
