// Keeps the site's files for offline play: served from the cache at once, refreshed from the
// network behind it, so a new build shows on the next start.
"use strict";
var CACHE = "roadvane-site";
var FILES = ["./", "index.html", "roadvane-page.js", "roadvane.js", "roadvane.wasm", "roadvane.data",
             "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(FILES); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener("activate", function (e) { e.waitUntil(self.clients.claim()); });

self.addEventListener("fetch", function (e) {
  var url = new URL(e.request.url);
  // Only this site's own files; the game's web requests go to the network untouched.
  if (e.request.method !== "GET" || url.origin !== self.location.origin) return;
  e.respondWith(caches.open(CACHE).then(function (c) {
    return c.match(e.request, { ignoreSearch: true }).then(function (hit) {
      var fresh = fetch(e.request).then(function (r) {
        if (r && r.ok && r.type === "basic") c.put(e.request, r.clone());
        return r;
      });
      if (hit) { fresh.catch(function () {}); return hit; }
      return fresh;
    });
  }));
});
