#!/usr/bin/env bash
# Configures and builds one target: native (default), powerpc or arm.
# Usage: tools/build.sh [native|powerpc|arm|native-release] [extra cmake arguments...]
# Warnings are errors here (BCFILT_WERROR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-native}
shift || true

build_type=RelWithDebInfo
case "$target" in
  native) toolchain=() ;;
  native-release) toolchain=(); build_type=Release ;;
  powerpc) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-powerpc.cmake") ;;
  arm) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-arm.cmake") ;;
  *) echo "build: unknown target '$target' (native, powerpc or arm)" >&2; exit 2 ;;
esac

build="$root/build/$target"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$build_type" -DBCFILT_WERROR=ON "${toolchain[@]}" "$@" > /dev/null
cmake --build "$build" -j "$(nproc)"
