// Keeps the site's files for offline play. Each build has its own cache (its name carries a
// hash of the build's files), filled whole when that build's worker installs, so a start never
// mixes the files of two builds; the caches of older builds go when the new worker takes over.
"use strict";
var CACHE = "roadvane-@ROADVANE_BUILD_ID@";
var FILES = ["./", "index.html", "roadvane-page.js", "roadvane.js", "roadvane.wasm", "roadvane.data",
             "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) {
    return c.addAll(FILES.map(function (f) { return new Request(f, { cache: "reload" }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (e) {
  e.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n !== CACHE && n.indexOf("roadvane-") === 0; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (e) {
  var url = new URL(e.request.url);
  // Only this site's own files; the game's web requests go to the network untouched.
  if (e.request.method !== "GET" || url.origin !== self.location.origin) return;
  e.respondWith(caches.open(CACHE).then(function (c) {
    return c.match(e.request, { ignoreSearch: true }).then(function (hit) { return hit || fetch(e.request); });
  }));
});
