#!/usr/bin/env bash
# Serves build-web/site on http://localhost:PORT (default 8080) with the two headers that make
# the page cross-origin isolated, which the game's threads need, and each file's brotli or
# gzip copy (FILE.br, FILE.gz beside it) to a browser that accepts it.
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8080}"
site="${SOUNDALIKE_SITE:-build-web/site}"
[[ -f "$site/index.html" ]] || { echo "serve-web: no site; run bash scripts/build-web.sh" >&2; exit 1; }
exec python3 - "$site" "$port" <<'PY'
import email.utils, functools, http.server, os, sys
site, port = sys.argv[1], int(sys.argv[2])
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript", ".data": "application/octet-stream"}
    def send_head(self):
        # The compressed copy when the browser takes it: same type, its own length.
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepted = [e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")]
        for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
            if encoding in accepted and os.path.isfile(path + suffix):
                try:
                    f = open(path + suffix, "rb")
                except OSError:
                    break
                # A copy the browser holds of this version needs no second download.
                modified = int(os.stat(path).st_mtime)
                since = self.headers.get("If-Modified-Since")
                if since:
                    try:
                        if email.utils.parsedate_to_datetime(since).timestamp() >= modified:
                            f.close()
                            self.send_response(304)
                            self.end_headers()
                            return None
                    except (TypeError, ValueError, OverflowError):
                        pass
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", encoding)
                self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
                self.send_header("Last-Modified", self.date_time_string(modified))
                self.end_headers()
                return f
        return super().send_head()
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", port),
                                         functools.partial(Handler, directory=site))
print(f"Serving {site} on http://localhost:{port}/", flush=True)
server.serve_forever()
PY
