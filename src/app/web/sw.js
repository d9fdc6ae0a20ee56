// The page's service worker: keeps one build of the game (its page, JS, wasm, data, manifest and
// icons) in a cache named after that build, serves the game from it online and offline, and
// swaps builds only while no page of the old one runs, so a page never mixes one build's JS with
// another's wasm. build_page.py writes the build's name and files over the two markers below.
'use strict';

const kBuild = '@BUILD@';
const kFiles = @FILES@;
const kCache = 'fuseway-' + kBuild;
// Fetched only when a label needs a glyph the page's own fonts lack, then kept with the build.
const kOnDemand = ['fonts/wqy-microhei.ttc'];

const scopeUrl = (name) => new URL(name, self.registration.scope).href;

// The whole build or nothing: a file that fails to arrive fails the install, and the build in use
// stays. `no-cache` asks the server whether the browser's HTTP cache still holds the file as it
// is (the page has just fetched it: a 304 then costs no download), so a previous build's file
// kept there cannot slip into this build.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) =>
    cache.addAll(kFiles.map((f) => new Request(scopeUrl(f), { cache: 'no-cache' })))));
});

// Older builds go once this one is in charge; pages opened before it came are taken over (on the
// first visit, the page that installed it).
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('fuseway-') && name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

// Sent by the build in use when it hands over (see the navigation case below).
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  event.respondWith(respond(request));
});

async function respond(request) {
  const navigation = request.mode === 'navigate';
  if (navigation) {
    // A newer build finished installing: the page being opened is the only one of this build, so
    // the newer one takes over now and the page is opened again from it. (With other pages of
    // this build still open, it waits for them to close, as service workers do.)
    const waiting = self.registration.waiting;
    const pages = await self.clients.matchAll({ type: 'window' });
    if (waiting && pages.length <= 1) {
      waiting.postMessage('take-over');
      return new Response('<link rel="icon" href="icons/favicon-32.png">' +
                          '<meta http-equiv="refresh" content="0">',
                          { headers: { 'Content-Type': 'text/html' } });
    }
  }
  const cache = await caches.open(kCache);
  // The page's address carries the game's arguments (?arg=...): every address is the one page.
  const url = navigation ? scopeUrl('index.html') : request.url;
  const kept = await cache.match(url, { ignoreSearch: navigation });
  if (kept) return kept;
  const response = await fetch(request);
  const path = request.url.slice(self.registration.scope.length).split(/[?#]/)[0];
  if (response.ok && kOnDemand.includes(path)) await cache.put(request, response.clone());
  return response;
}
