#!/usr/bin/env bash
# Runs a print job through the plug-in in the simulated printer and writes
# what the printer receives, the pages it prints and the job report (one
# HTML file to open in a browser) to out/<job>/, then prints the symbols
# found on the pages (bcfilt-host --verify) and where the report is.
# Usage: tools/print.sh [JOB] [bcfilt-host options...]   (default: the example invoice)
# Exits as bcfilt-host does: 3 when fewer symbols scan than were drawn, 4
# when a symbol was refused.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
job=${1:-$root/examples/invoice.pcl}
shift || true

"$root/tools/setup.sh"
"$root/tools/build.sh" native > /dev/null

name=$(basename "$job")
out="$root/out/${name%.*}"
mkdir -p "$out"
status=0
"$root/build/native/bcfilt-host" --status-page "$out/status-page.txt" -o "$out/stream.out" \
  --pages "$out/pages" --report "$out/report.html" "$@" "$job" || status=$?
echo "print: $job -> $out/stream.out, $out/pages/"
echo "print: report: $out/report.html"
exit "$status"
