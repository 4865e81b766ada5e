#!/usr/bin/env bash
# Checks of the library's sources (everything the library is built from:
# plugin/ parser/ symbols/ linear/ matrix/ postal/ request/ host/ include/),
# one function per check; each prints its failures and counts them, and the
# script fails when any check does. A new check is one more function named
# in `checks`.
#   line_limit   no file longer than 800 lines
#   intrinsics   processor-specific code (vector intrinsics, cpuid, the
#                compiler's processor tests) only in parser/wide_scan.{h,cpp}
#   identifiers  no symbology identifier written as a number outside
#                request/identifiers.h and symbols/type_table.cpp (comments
#                and string literals aside; 10000 is left out: it is also
#                the power of ten widths and heights are scaled by)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

source_folders=(plugin parser symbols linear matrix postal request host include)
library_sources() {
  find "${source_folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) | sort
}

longest_file=800
line_limit() {
  local failures=0 file lines
  while IFS= read -r file; do
    lines=$(wc -l < "$file")
    [ "$lines" -le "$longest_file" ] && continue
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

identifier_homes=(request/identifiers.h symbols/type_table.cpp)
identifiers() {
  local numbers files
  numbers=$(grep -oE '=[[:space:]]*[0-9]{4,5};' request/identifiers.h | grep -oE '[0-9]+' |
              grep -vx 10000 | sort -u | paste -sd'|')
  mapfile -t files < <(library_sources | grep -vxF -f <(printf '%s\n' "${identifier_homes[@]}"))
  python3 - "$numbers" "${files[@]}" <<'PY'
import re, sys
numbers = set(sys.argv[1].split('|'))
failures = 0
# Comments and string or character literals are not code: blanked out, the
# lines kept.
literal = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
for path in sys.argv[2:]:
    text = open(path, encoding='utf-8', errors='replace').read()
    code = literal.sub(lambda m: re.sub(r'[^\n]', ' ', m.group(0)), text)
    for number in re.finditer(r'(?<![\w.])(\d{4,5})(?![\w.])', code):
        if number.group(1) in numbers:
            line = code.count('\n', 0, number.start()) + 1
            print(f"check-sources: {path}:{line}: identifier {number.group(1)} written as a number",
                  file=sys.stderr)
            failures += 1
sys.exit(min(failures, 255))
PY
}

checks=(line_limit intrinsics identifiers)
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
