#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Soundalike need:
#   install-deps.sh play   only what building and playing the game needs (scripts/run.sh)
#   install-deps.sh        everything: the tests, the package's checks, the web build and the
#                          browser tests besides (scripts/test.sh)
# Safe to run again: packages already present are skipped.
set -euo pipefail

# Building and playing the game.
PLAY_PACKAGES=(
  build-essential cmake pkg-config
  libfftw3-dev libsndfile1-dev libsamplerate0-dev libtbb-dev nlohmann-json3-dev libcli11-dev
  libsdl2-dev libimgui-dev libstb-dev libgl1-mesa-dri
  fonts-dejavu-core fonts-font-awesome imagemagick
)
# Testing, packaging and the web build.
PACKAGES=(
  clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils python3-scipy
  help2man lintian appstream desktop-file-utils
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  emscripten node-acorn chromium fonttools brotli librsvg2-bin
  # The browser tests' other engines: Firefox ESR, and WebKitGTK's MiniBrowser (Safari's
  # engine, in libwebkit2gtk-4.1-0) with its WebDriver; Firefox plays sound into a PulseAudio
  # server of the tests' own.
  firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 pulseaudio
)
# The browser tests run on Node.js with npm (the machine's own when it has them).
if ! command -v npm >/dev/null; then PACKAGES+=(nodejs npm); fi
if [[ "${1:-}" == play ]]; then PACKAGES=(); fi
PACKAGES=("${PLAY_PACKAGES[@]}" "${PACKAGES[@]}")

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
