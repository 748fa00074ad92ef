// Keeps the game's files (quobsBuild, written above by the build: their names and a hash of their
// contents) so that the page starts without a network. Each build's files live in a cache of their
// own hash; a new build's worker fills its cache on install and deletes the older ones once it is
// active. Only those files are answered from the cache: anything else (the ranking's requests above
// all) goes to the network as if no worker were here, and fails as it would without one.
const CACHE = 'quobs-' + quobsBuild.version;
const scope = new URL('./', self.location).href;
// The page's address (the scope itself, with or without a query) is index.html.
const kept = new Set(quobsBuild.files.map(f => new URL(f.name, scope).href));

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE)
    // Asked of the server again (an unchanged file comes from the HTTP cache), so that a file is
    // this build's and not an older one kept there.
    .then(cache => cache.addAll(quobsBuild.files.map(f => new Request(f.name, {cache: 'no-cache'}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(n => n.startsWith('quobs-') && n !== CACHE).map(n => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  url.hash = '';
  url.search = '';
  const key = url.href === scope ? scope + 'index.html' : url.href;
  if (!kept.has(key)) return;
  event.respondWith(caches.open(CACHE)
    .then(cache => cache.match(key))
    .then(hit => hit || fetch(event.request)));
});
