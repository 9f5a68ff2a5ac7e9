#!/usr/bin/env bash
# Serves build-web/site on http://localhost:PORT (default 8080) with the two headers that make
# the page cross-origin isolated, which the game's threads need.
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8080}"
site="${SOUNDALIKE_SITE:-build-web/site}"
[[ -f "$site/index.html" ]] || { echo "serve-web: no site; run bash scripts/build-web.sh" >&2; exit 1; }
exec python3 - "$site" "$port" <<'PY'
import functools, http.server, sys
site, port = sys.argv[1], int(sys.argv[2])
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript"}
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", port),
                                         functools.partial(Handler, directory=site))
print(f"Serving {site} on http://localhost:{port}/", flush=True)
server.serve_forever()
PY
