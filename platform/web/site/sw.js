// Soundalike's service worker: keeps the site for offline play and makes the page cross-origin
// isolated (the game's threads need it) by adding the two headers to everything it serves.
'use strict';
const CACHE = 'soundalike-v1';
const SITE = ['./', 'index.html', 'boot.js', 'soundalike.js', 'soundalike.wasm',
              'soundalike.worker.js', 'soundalike.data', 'manifest.webmanifest', 'icon.svg',
              'microphone.js', 'microphone-worklet.js'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(SITE)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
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

// The network first, so a new version is picked up; the cache when offline.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((c) => c.put(request, copy));
    }
    return isolated(response);
  }).catch(() => caches.match(request, { ignoreSearch: true }).then((cached) =>
    cached ? isolated(cached) : new Response('Offline', { status: 503 }))));
});
