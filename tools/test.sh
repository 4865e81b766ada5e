#!/usr/bin/env bash
# Everything the project checks, on a fresh Debian 12 machine: installs what
# is missing, builds for x86_64, PowerPC and ARM, runs every build's tests
# (the controller builds under qemu-user), and checks that all three builds
# give the same output for the same jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

tools/setup.sh
ulimit -c 0 # no core files from crash tests

echo "== the layers: every include runs downward"
tools/check-layers.sh
echo "== the sources: file lengths, processor-specific code in one unit"
tools/check-sources.sh

for target in native powerpc arm; do
  echo "== $target: build"
  tools/build.sh "$target"
  echo "== $target: test"
  ctest --test-dir "build/$target" --output-on-failure -j "$(nproc)"
done

echo "== the controllers' code space"
tools/check-size.sh

echo "== the filtered streams of the examples and the corpus, byte for byte"
tools/stream-hashes.sh

echo "== native Release build"
tools/build.sh native-release

echo "== same output from every build"
tools/compare-builds.sh

echo "== fuzzing the filter (x86_64, bounded)"
tools/fuzz.sh "${BCFILT_FUZZ_SECONDS:-90}"
