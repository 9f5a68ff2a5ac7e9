// The browser tests' web host: serves the site on localhost with the two headers that make the
// page cross-origin isolated and each file's compressed copy, as scripts/serve-web.sh does,
// and gives the tests three things no browser driver offers in every engine alike:
// - scripts that run in the page before ours (`inject`: put at the top of index.html, on every
//   load, as a browser's own "init scripts" are),
// - files of the harness at /harness/NAME (a WAV for the microphone),
// - going offline (`offline = true`: every connection is dropped, as with no network at all).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.wav': 'audio/wav', '.data': 'application/octet-stream',
};

export class SiteServer {
  constructor(site) {
    this.site = path.resolve(site);
    this.inject = [];      // page scripts (source text) for the test that runs now
    this.files = new Map(); // /harness/NAME → a file on disk
    this.offline = false;
    this.isolated = true;   // false: no cross-origin isolation headers
    this.sockets = new Set();
    this.server = http.createServer((req, res) => this.serve(req, res));
    this.server.on('connection', (socket) => {
      if (this.offline) return socket.destroy();
      this.sockets.add(socket);
      socket.on('close', () => this.sockets.delete(socket));
    });
  }
  async start() {
    await new Promise((resolve) => this.server.listen(0, '127.0.0.1', resolve));
    this.port = this.server.address().port;
    this.url = `http://localhost:${this.port}/`;
    return this;
  }
  stop() {
    for (const s of this.sockets) s.destroy();
    return new Promise((resolve) => this.server.close(resolve));
  }
  // The state one test left behind goes with it.
  reset() { this.inject = []; this.offline = false; this.isolated = true; }
  setOffline(offline) {
    this.offline = offline;
    if (offline) for (const s of this.sockets) s.destroy();
  }
  addScript(fn, arg) {
    this.inject.push(typeof fn === 'function' ? `(${fn})(${JSON.stringify(arg ?? null)});` : String(fn));
  }

  serve(req, res) {
    if (this.offline) return req.socket.destroy();
    const name = decodeURIComponent(new URL(req.url, 'http://host').pathname);
    const harness = name.startsWith('/harness/');
    const file = harness ? this.files.get(name.slice('/harness/'.length))
                         : path.join(this.site, name.endsWith('/') ? name + 'index.html' : name);
    const inside = harness || (file && path.resolve(file).startsWith(this.site + path.sep));
    if (!file || !inside || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, this.headers('text/plain'));
      return res.end('Not found');
    }
    const headers = this.headers(types[path.extname(file)] || 'application/octet-stream');
    let body = null;
    if (path.basename(file) === 'index.html' && this.inject.length) {
      const scripts = this.inject.map((s) => `<script>${s.replace(/<\//g, '<\\/')}</script>`).join('');
      body = Buffer.from(fs.readFileSync(file).toString().replace(/<head>/i, (head) => head + scripts));
    } else {
      // A copy the browser holds of this version needs no second download.
      const modified = Math.floor(fs.statSync(file).mtimeMs / 1000) * 1000;
      headers['Last-Modified'] = new Date(modified).toUTCString();
      const since = Date.parse(req.headers['if-modified-since'] || '');
      if (!harness && since >= modified) {
        res.writeHead(304, headers);
        return res.end();
      }
      // The file's brotli or gzip copy beside it, to a browser that takes it.
      const accepted = (req.headers['accept-encoding'] || '').split(',').map((e) => e.split(';')[0].trim());
      for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']])
        if (!harness && accepted.includes(encoding) && fs.existsSync(file + suffix)) {
          body = fs.readFileSync(file + suffix);
          headers['Content-Encoding'] = encoding;
          break;
        }
      body ??= fs.readFileSync(file);
    }
    res.writeHead(200, { ...headers, 'Content-Length': body.length });
    res.end(req.method === 'HEAD' ? undefined : body);
  }
  headers(type) {
    const h = { 'Content-Type': type, 'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding',
                'Cross-Origin-Resource-Policy': 'same-origin' };
    if (this.isolated) {
      h['Cross-Origin-Opener-Policy'] = 'same-origin';
      h['Cross-Origin-Embedder-Policy'] = 'require-corp';
    }
    return h;
  }
}
