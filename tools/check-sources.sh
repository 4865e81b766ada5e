#!/usr/bin/env bash
# Checks of the library's sources (everything the library is built from:
# plugin/ parser/ symbols/ linear/ matrix/ postal/ request/ host/ include/),
# one function per check; each prints its failures and counts them, and the
# script fails when any check does. A new check is one more function named
# in `checks`.
#   line_limit   no file longer than 800 lines
#   intrinsics   processor-specific code (vector intrinsics, cpuid, the
#                compiler's processor tests) only in parser/wide_scan.{h,cpp}
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

source_folders=(plugin parser symbols linear matrix postal request host include)
library_sources() {
  find "${source_folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) | sort
}

longest_file=800
# TEMPORARY: files over the limit that are being split; to be emptied.
over_limit_for_now=(parser/host_barcodes.cpp parser/barcode_job.cpp)
line_limit() {
  local failures=0 file lines
  while IFS= read -r file; do
    lines=$(wc -l < "$file")
    [ "$lines" -le "$longest_file" ] && continue
    if printf '%s\n' "${over_limit_for_now[@]}" | grep -qxF "$file"; then
      echo "check-sources: $file: $lines lines (over $longest_file, allowed for now)" >&2
      continue
    fi
    echo "check-sources: $file: $lines lines, more than $longest_file" >&2
    failures=$((failures + 1))
  done < <(library_sources)
  return "$((failures > 255 ? 255 : failures))"
}

processor_unit=(parser/wide_scan.h parser/wide_scan.cpp)
intrinsics() {
  local failures=0 line
  local pattern='#[[:space:]]*include[[:space:]]*<(immintrin|emmintrin|x86intrin|cpuid)\.h>|_mm(256)?_[a-z0-9_]+[[:space:]]*\(|__builtin_cpu_(supports|is|init)|__cpuid|__get_cpuid'
  while IFS= read -r line; do
    echo "check-sources: ${line%%:*}:$(cut -d: -f2 <<< "$line"): processor-specific code outside ${processor_unit[*]}" >&2
    failures=$((failures + 1))
  done < <(library_sources | grep -vxF -f <(printf '%s\n' "${processor_unit[@]}") |
             xargs grep -HnE "$pattern" || true)
  return "$((failures > 255 ? 255 : failures))"
}

checks=(line_limit intrinsics)
status=0
for check in "${checks[@]}"; do
  if "$check"; then
    echo "check-sources: $check: ok"
  else
    echo "check-sources: $check: $? failure(s)" >&2
    status=1
  fi
done
exit "$status"
