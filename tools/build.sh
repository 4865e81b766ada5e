#!/usr/bin/env bash
# Configures and builds one target: native (default), powerpc or arm.
# Usage: tools/build.sh [native|powerpc|arm] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-native}
shift || true

case "$target" in
  native) toolchain=() ;;
  powerpc) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-powerpc.cmake") ;;
  arm) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-arm.cmake") ;;
  *) echo "build: unknown target '$target' (native, powerpc or arm)" >&2; exit 2 ;;
esac

build="$root/build/$target"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${toolchain[@]}" "$@" > /dev/null
cmake --build "$build" -j "$(nproc)"
