#!/usr/bin/env bash
# Runs the same jobs through the x86_64, PowerPC and ARM builds of the plug-in
# (each loaded by its own build of the simulated host; the controller builds
# under qemu-user) and fails unless every build writes the same bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

jobs=("$root"/examples/*.pcl "$root"/tests/corpus/*.pcl "$root"/tests/jobs/*.pcl)
run() { # target job output [options...]
  local target=$1 job=$2 out=$3; shift 3
  case "$target" in
    native) "$root/build/native/bcfilt-host" "$@" -o "$out" "$job" ;;
    powerpc) qemu-ppc -L /usr/powerpc-linux-gnu "$root/build/powerpc/bcfilt-host" "$@" -o "$out" "$job" ;;
    arm) qemu-arm -L /usr/arm-linux-gnueabihf "$root/build/arm/bcfilt-host" "$@" -o "$out" "$job" ;;
  esac
}

count=0
for job in "${jobs[@]}"; do
  [ -f "$job" ] || continue
  name=$(basename "$job")
  for split in "--buffer-size 4096" "--buffer-size 1" "--random-split 11"; do
    for target in native powerpc arm; do
      # shellcheck disable=SC2086
      run "$target" "$job" "$work/$target.out" $split
    done
    for target in powerpc arm; do
      if ! cmp -s "$work/native.out" "$work/$target.out"; then
        echo "compare-builds: $name ($split): $target differs from x86_64" >&2
        exit 1
      fi
    done
    count=$((count + 1))
  done
done
echo "compare-builds: $count runs, identical on x86_64, PowerPC and ARM"
