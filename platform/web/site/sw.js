// Soundalike's service worker: keeps one build of the site for offline play and makes the page
// cross-origin isolated (the game's threads need it) by adding the two headers to everything
// it serves.
//
// The build script names the build (a hash of its files) and lists its files. They are kept
// together in a cache of that name and served from it first, so a page never mixes two builds
// and a network that does not answer never holds up a start. The browser looks for a newer
// worker in the background; a new build is fetched whole into a cache of its own while the old
// one keeps serving, and takes over when the page asks for it ("A new version is ready").
'use strict';
const BUILD = '@BUILD@';
const FILES = [/*FILES*/];
const CACHE = 'soundalike-' + BUILD;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    // Each file checked with the server (a copy the page has just downloaded costs no
    // second download), never an older copy taken unchecked, and kept with the two headers:
    // served as it is kept, the browser can keep the compiled program beside it.
    .then((c) => Promise.all(FILES.map((f) => fetch(new Request(f, { cache: 'no-cache' })).then((r) => {
      if (!r.ok) throw new Error(f + ': ' + r.status);
      return c.put(f, isolated(r));
    }))))
    .then(() => {
      // The first build a browser keeps starts serving at once; a later one waits to be asked.
      if (!self.registration.active) return self.skipWaiting();
    }));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('soundalike-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

function isolated(response) {
  if (!response || response.status === 0 || response.type === 'opaque') return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The page itself, under whatever address it was opened (with a query, as the folder).
  const scope = new URL(self.registration.scope);
  const isPage = request.mode === 'navigate' || url.pathname === scope.pathname;
  const key = isPage ? 'index.html' : request;
  event.respondWith(caches.open(CACHE)
    .then((c) => c.match(key, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request).then(isolated))
    .catch(() => new Response('Offline', { status: 503 })));
});
