#!/usr/bin/env bash
# Builds the web site and plays it in Debian's Chromium as a phone (tests/web/run.mjs): a
# whole game by taps through the microphone, a recording kept over a reload, a refused
# microphone, an offline start, and every test sound pair scored as the desktop scores it.
# Needs the desktop build in build/ (for the score comparison). Screenshots go to
# build-web/browser-shots/. `test-web.sh build` only builds; `test-web.sh run` only runs.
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
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
bash scripts/serve-web.sh "$port" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://localhost:$port/')" \
        2>/dev/null && break
    sleep 0.1
done
node tests/web/run.mjs "$root/build-web/site" "$root/build-web/browser-shots" \
    "$root/build/tools/soundalike-score" "$sounds"
