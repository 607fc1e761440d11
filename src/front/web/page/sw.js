// Keeps the page's own files, so that a reload boots with the server gone:
// the network first, so that a new build shows at once, the kept copy when
// the server does not answer.
'use strict';
const CACHE = 'mo6box';
const FILES = ['./', 'index.html', 'page.js', 'page.css', 'mo6box.js', 'mo6box.wasm',
  'roms/b128.bin', 'roms/extramon.bin', 'roms/b01.bin', 'roms/prefs.bin', 'roms/mon_0.bin', 'roms/mon_1.bin',
  'media/demo.k7', 'media/demo.m5'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET' || new URL(e.request.url).origin !== location.origin) return;
  e.respondWith(fetch(e.request).then((r) => {
    if (r.ok) {
      const copy = r.clone();
      caches.open(CACHE).then((c) => c.put(e.request, copy));
    }
    return r;
  }).catch(() => caches.match(e.request, { ignoreSearch: true })));
});
