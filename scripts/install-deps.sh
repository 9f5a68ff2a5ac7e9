#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Soundalike need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev libsndfile1-dev libsamplerate0-dev libtbb-dev nlohmann-json3-dev
  libsdl2-dev libimgui-dev libstb-dev fonts-dejavu-core
  xvfb xauth xdotool libgl1-mesa-dri python3-scipy
  fonts-font-awesome imagemagick
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  emscripten node-acorn chromium fonttools brotli librsvg2-bin
)
# The browser tests run on Node.js with npm (the machine's own when it has them).
if ! command -v npm >/dev/null; then PACKAGES+=(nodejs npm); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
