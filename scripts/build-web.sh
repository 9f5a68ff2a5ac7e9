#!/usr/bin/env bash
# Builds the game as a static web site in build-web/site/: our index.html and start-up
# script, the program (.js, .wasm, its worker and its packed fonts), the web app manifest
# with our icons and the service worker for offline play, each file also compressed (.br, .gz).
# Needs Debian's emscripten, node-acorn, fonttools, brotli and librsvg2-bin
# (scripts/install-deps.sh installs them).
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

# The icons, made from the game's own: the plain one on its rounded square at 192 and 512
# pixels; a maskable one that fills the whole square with the icon's purple, its picture at
# 80 % so that it keeps inside the circle a launcher may cut it to; Apple's 180-pixel touch
# icon the same, square and opaque (iOS rounds it itself).
icon=platform/sdl/data/org.soundalike.Soundalike.svg
cp "$icon" "$site/icon.svg"
rsvg-convert -w 192 -h 192 "$icon" -o "$site/icon-192.png"
rsvg-convert -w 512 -h 512 "$icon" -o "$site/icon-512.png"
padded() { # SIZE OUT: the 128-unit icon at 80 %, centred on a square of its own purple
    local inner purple='#3b2a6b'
    inner=$(sed -e '/<?xml/d' -e '/<svg/d' -e '/<\/svg>/d' "$icon")
    printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">' \
        "<rect width=\"128\" height=\"128\" fill=\"$purple\"/>" \
        '<g transform="translate(12.8 12.8) scale(0.8)">' "$inner" '</g></svg>' |
        rsvg-convert -w "$1" -h "$1" -b "$purple" -o "$2"
}
padded 512 "$site/icon-maskable-512.png"
padded 180 "$site/apple-touch-icon.png"

# The start-up script shows the download's progress from the files' real sizes (what arrives
# compressed is counted as it is unpacked).
sizes=$(cd "$site" && printf '{"soundalike.wasm":%d,"soundalike.data":%d}' \
    "$(stat -c %s soundalike.wasm)" "$(stat -c %s soundalike.data)")
sed -i "s|{/\*SIZES\*/}|$sizes|" "$site/boot.js"
# One build, one cache: the service worker's cache is named after a hash of every other file,
# and lists them all to keep.
files=$(cd "$site" && ls | grep -v '^sw\.js$' | sort)
build=$(cd "$site" && sha256sum $files | sha256sum | cut -c1-16)
list=$(printf "'%s', " $files)
sed -i -e "s|@BUILD@|$build|" -e "s|\[/\*FILES\*/\]|[${list%, }]|" "$site/sw.js"

# Every file also compressed beside itself, for a server that serves those as they are
# (scripts/serve-web.sh does; the README says how for other hosts).
for f in "$site"/*; do
    brotli -q 11 -k -f "$f"
    gzip -9 -k -f -n "$f"
done
bytes=$(cat "$site"/*.br | wc -c)
echo "build-web: the site is in $site (build $build, $((bytes / 1024)) KiB brotli-compressed)"
# The software centre's screenshots (the metainfo file points at the site's copy).
mkdir -p "$site/screenshots"
cp packaging/screenshots/*.png "$site/screenshots/"
