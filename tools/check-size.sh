#!/usr/bin/env bash
# The controllers' code-space budget: text plus data of the PowerPC and ARM
# libraries, as `size` reports them, at most 176 KiB each (the GS1 checks,
# the denser encodations, ECI and Latin-1 Code 128 included). Prints both
# figures and the objects' sizes per folder (before the linker drops unused
# sections); fails above the budget.
# Usage: tools/check-size.sh   (build/powerpc and build/arm must be built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
budget=$((176 * 1024))
status=0
for target in powerpc arm; do
  case "$target" in
    powerpc) size=powerpc-linux-gnu-size ;;
    arm) size=arm-linux-gnueabihf-size ;;
  esac
  library="$root/build/$target/libbcfilt.so"
  read -r text data _ < <("$size" "$library" | tail -1)
  total=$((text + data))
  verdict=ok
  if [ "$total" -gt "$budget" ]; then verdict="OVER BUDGET"; status=1; fi
  printf '%-8s text %6d + data %5d = %6d bytes of %d (%s)\n' "$target" "$text" "$data" "$total" "$budget" "$verdict"
  find "$root/build/$target/CMakeFiles/bcfilt_core.dir" -name '*.o' -print0 | xargs -0 "$size" |
    awk -v dir="$root/build/$target/CMakeFiles/bcfilt_core.dir/" 'NR > 1 {
        path = $6; sub(dir, "", path); split(path, part, "/")
        text[part[1]] += $1; data[part[1]] += $2 }
      END { for (f in text) printf "  %-8s text %6d  data %5d\n", f, text[f], data[f] }' | sort -k3 -nr
done
exit "$status"
