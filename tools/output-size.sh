#!/usr/bin/env bash
# Prints the table of docs/output-size.md: what one symbol of each symbology
# adds to the filtered stream, measured through the simulated host.
# Usage: tools/output-size.sh [build directory, default build/native]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
# The controller builds run under qemu, as their tests do.
run=()
case "$(basename "$build")" in
  powerpc) run=(qemu-ppc -L /usr/powerpc-linux-gnu) ;;
  arm) run=(qemu-arm -L /usr/arm-linux-gnueabihf) ;;
esac
cmake --build "$build" --target bcfilt host_tests -j2 > /dev/null
"${run[@]}" "$build/host_tests" --gtest_filter='output_size.*' | grep -a '^|'
