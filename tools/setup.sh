#!/usr/bin/env bash
# Installs what building and testing bcfilt needs on Debian 12, if missing:
# the compilers (native and the two controller cross compilers), qemu-user
# for running the controller builds, and the simulated host's libraries.
set -euo pipefail

packages=(
  cmake make g++ pkg-config git
  googletest libgtest-dev libbenchmark-dev
  libpng-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra
  libzxing-dev libzint-dev libqrencode-dev
  clang libclang-rt-14-dev
  g++-powerpc-linux-gnu g++-arm-linux-gnueabihf qemu-user
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" != 0 ]; then sudo=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
