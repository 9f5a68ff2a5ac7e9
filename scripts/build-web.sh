#!/usr/bin/env bash
# Builds the game as a static web site in build-web/site/: our index.html and start-up
# script, the program (.js, .wasm, its worker and its packed fonts), the web app manifest
# with our icon and the service worker for offline play. Needs Debian's emscripten and
# node-acorn (scripts/install-deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="$root/build-web"
export NODE_PATH=/usr/share/nodejs
if ! command -v em++ >/dev/null; then
    echo "build-web: emscripten is not installed (bash scripts/install-deps.sh)" >&2
    exit 1
fi
bash scripts/web-deps.sh "$out"
emcmake cmake -S . -B "$out/game" -DCMAKE_BUILD_TYPE=Release \
    -DSOUNDALIKE_WEB_DEPS="$out/deps" >/dev/null
cmake --build "$out/game" -j"$(nproc)" --target soundalike
site="$out/site"
rm -rf "$site"
mkdir -p "$site"
cp "$out"/game/platform/web/soundalike.{js,wasm,worker.js,data} "$site/"
cp platform/web/site/* "$site/"
cp platform/sdl/data/org.soundalike.Soundalike.svg "$site/icon.svg"
# The software centre's screenshots (the metainfo file points at the site's copy).
mkdir -p "$site/screenshots"
cp packaging/screenshots/*.png "$site/screenshots/"
echo "build-web: the site is in $site ($(du -sh "$site" | cut -f1))"
