#!/usr/bin/env bash
# Installs what building and testing bcfilt needs on Debian 12, if missing:
# python3 for the generated tables (tools/gs1/gen_ai_table.py),
# the compilers (native and the two controller cross compilers), qemu-user
# for running the controller builds, the simulated host's libraries, and
# Chromium, the browser the job report's test loads the report in.
set -euo pipefail

packages=(
  cmake make g++ pkg-config git python3
  googletest libgtest-dev libbenchmark-dev
  libpng-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra
  libzxing-dev libzint-dev libqrencode-dev
  clang libclang-rt-14-dev
  g++-powerpc-linux-gnu g++-arm-linux-gnueabihf qemu-user
)

# Everything else builds and tests without a browser: a machine that cannot
# install it still sets up (the report's browser test then skips, except on
# CI, where it fails).
browser_packages=(chromium)

not_installed() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      echo "$package"
    fi
  done
}

# apt-get's output only when it fails.
quietly() {
  local log
  log=$(mktemp)
  if ! "$@" > "$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

mapfile -t missing < <(not_installed "${packages[@]}")
mapfile -t missing_browser < <(not_installed "${browser_packages[@]}")

if [ ${#missing[@]} -gt 0 ] || [ ${#missing_browser[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" != 0 ]; then sudo=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  # Without the package lists only the browser may be given up.
  quietly $sudo apt-get update -q || [ ${#missing[@]} -eq 0 ]
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    quietly $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  if [ ${#missing_browser[@]} -gt 0 ]; then
    echo "setup: installing ${missing_browser[*]}"
    quietly $sudo apt-get install -y -q --no-install-recommends "${missing_browser[@]}" ||
      echo "setup: warning: ${missing_browser[*]} could not be installed; the report's browser test will skip" >&2
  fi
fi
