#!/usr/bin/env bash
# Prints how the example jobs' symbols and one symbol of each symbology
# grade on printers of 300 and 600 dpi spreading their ink by 0, 0.5 and
# 1 dot: the grade and the parameter that set it (bcfilt-host --grade).
# Usage: tools/grade-table.sh [bcfilt-host]   (default: build/native/bcfilt-host, built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host=${1:-}
if [ -z "$host" ]; then
  "$root/tools/build.sh" native > /dev/null
  host="$root/build/native/bcfilt-host"
fi
esc=$'\033'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

settings=("300 0" "300 0.5" "300 1" "600 0" "600 0.5" "600 1")

# One cell: the grade and, below 4.0, the parameter that set it.
cell() {
  local line=$1
  local label limiting
  label=$(awk '{print $6}' <<< "$line")
  limiting=$(sed -n 's/.*  below A: \([a-zA-Z -]*[a-z]\) [A-F].*/\1/p' <<< "$line")
  [ -n "$limiting" ] && label="$label $limiting"
  printf '%s' "$label"
}

# The table rows of one job: per symbol found, its grade in each setting.
grade_job() {
  local title=$1 job=$2
  local -a columns=()
  local n=0 s
  for s in "${settings[@]}"; do
    read -r dpi gain <<< "$s"
    "$host" --grade --dpi "$dpi" --print-gain "$gain" -o /dev/null "$job" \
      2> /dev/null > "$work/table.$n" || true
    n=$((n + 1))
  done
  local symbols
  symbols=$(grep -cE '^ *[0-9]+  ' "$work/table.0" || true)
  for ((i = 1; i <= symbols; i++)); do
    local first format
    first=$(grep -E '^ *[0-9]+  ' "$work/table.0" | sed -n "${i}p")
    format=$(awk '{print $2}' <<< "$first")
    printf '| %s | %s |' "$title" "$format"
    for ((k = 0; k < n; k++)); do
      printf ' %s |' "$(cell "$(grep -E '^ *[0-9]+  ' "$work/table.$k" | sed -n "${i}p")")"
    done
    printf '\n'
  done
}

echo "| Job | Symbol | 300 dpi | 300 dpi, 0.5 dot | 300 dpi, 1 dot | 600 dpi | 600 dpi, 0.5 dot | 600 dpi, 1 dot |"
echo "|---|---|---|---|---|---|---|---|"
for example in "$root"/examples/*.pcl; do
  grade_job "$(basename "$example")" "$example"
done

# One symbol of each symbology, with the plug-in's defaults.
while IFS='|' read -r name selection data; do
  printf '%s' "${esc}E${esc}*p300x900Y${esc}(s${selection}T${data}${esc}(s0p12h10v0s0b4099T"$'\r\n\f' \
    > "$work/job.pcl"
  grade_job "$name" "$work/job.pcl"
done << EOF
Code 39|24672|ABC-123
Code 128|24700|Order 4711
GS1-128|24720|0109501101530003
Interleaved 2 of 5|24640|12345678
Codabar|24750|A12345B
Code 93|24690|CODE93
EAN-13|24630|590123412345
EAN-8|24620|9638507
UPC-A|24600|03600029145
UPC-E|24610|123456
Data Matrix|24820|HELLO
QR Code|24861|https://example.com/track?id=4711
PDF417|24850|PDF417 example
Intelligent Mail|24790|0070012345612345678962701123401
EOF
