#!/usr/bin/env bash
# Builds the web site and plays it as a phone (tests/web/run.mjs) in every engine a phone has
# that is installed: Debian's Chromium, Firefox ESR and WebKitGTK's MiniBrowser (Safari's
# engine). A whole game by taps through the microphone, a recording kept over a reload, the
# microphone's takes read back and checked, an offline start, a start with little memory,
# the words of a browser that cannot play, and every test sound pair scored as the desktop
# scores it. Needs the desktop build in build/ (for the score comparison). Screenshots go to
# build-web/browser-shots/ENGINE/. `test-web.sh build` only builds; `test-web.sh run` only
# runs. SOUNDALIKE_ENGINES=chromium,webkit picks engines, SOUNDALIKE_BROWSER_TEST=NAME a test.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
step="${1:-all}"
sounds="$root/build-web/test-sounds"
if [[ "$step" != run ]]; then
    bash scripts/build-web.sh
    cmake --build build -j"$(nproc)" --target web_test_sounds soundalike-score >/dev/null
    build/tests/web/web_test_sounds "$sounds" >/dev/null
    (cd tests/web && npm ci --no-audit --no-fund --silent)
fi
[[ "$step" == build ]] && exit 0
# The harness serves the site itself (tests/web/server.mjs), as scripts/serve-web.sh does.
node tests/web/run.mjs "$root/build-web/site" "$root/build-web/browser-shots" \
    "$root/build/tools/soundalike-score" "$sounds"
