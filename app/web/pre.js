// Linked in front of the program (--pre-js): the saved progress folder /data lives in
// IndexedDB. It is read in before main() runs, and written back whenever a frame or a harness
// command changed a file in it; window.roadvane's answers wait for that write.
Module.roadvanePage = Module.roadvanePage || {};

(function () {
  var synced = "";       // what /data looked like at the last write to IndexedDB
  var running = null;    // the write under way (a promise), or null
  var again = false;     // a change came in while writing

  // Names, sizes and change times of the files under /data: cheap (all in memory).
  function signature() {
    var parts = [];
    (function walk(dir) {
      var names;
      try { names = FS.readdir(dir); } catch (e) { return; }
      for (var i = 0; i < names.length; ++i) {
        if (names[i] === "." || names[i] === "..") continue;
        var p = dir + "/" + names[i], st = FS.stat(p);
        if (FS.isDir(st.mode)) walk(p);
        else parts.push(p + ":" + st.size + ":" + st.mtime.getTime());
      }
    })("/data");
    return parts.join("|");
  }

  // IndexedDB may refuse (a private window, storage switched off, a full disk): the player is
  // told once and the console gets one line, and the writes are retried now and then, not at
  // every frame.
  var failedAt = 0;
  var kRetryMs = 5000;
  function storageFailed(what, err) {
      failedAt = Date.now();
      if (Module.roadvanePage.storageFailed) return;
      Module.roadvanePage.storageFailed = true;
      console.error("saved progress could not be " + what + ": " + err);
      if (Module.roadvanePage.noStorage) Module.roadvanePage.noStorage();
  }

  function write() {
    var sig = signature();
    if (sig === synced) return Promise.resolve();
    if (failedAt && Date.now() - failedAt < kRetryMs) return Promise.resolve();
    return new Promise(function(resolve) {
        FS.syncfs(false, function(err) {
            if (err) storageFailed("written", err);
            else {
                synced = sig;
                failedAt = 0;
            }
            resolve();
        });
    });
  }

  function flush() {
    if (running) { again = true; return running; }
    running = write().then(function next() {
      if (again) { again = false; return write().then(next); }
    }).then(function () { running = null; });
    return running;
  }

  Module.roadvanePage.flush = flush;

  // Emscripten's OpenAL plays through Web Audio contexts, which start suspended until a
  // gesture: their states, and a resume of every one that is not running.
  function audioContexts() {
      var list = [];
      if (typeof AL === "undefined" || !AL.contexts) return list;
      for (var id in AL.contexts)
          if (AL.contexts[id] && AL.contexts[id].audioCtx) list.push(AL.contexts[id].audioCtx);
      return list;
  }
  Module.roadvanePage.audioStates = function() { return audioContexts().map(function(c) { return c.state; }); };
  Module.roadvanePage.resumeAudio = function() {
      audioContexts().forEach(function(c) {
          if (c.state !== "running" && c.state !== "closed") c.resume().catch(function() {});
      });
  };
  // Resolves once every change made so far is in IndexedDB.
  Module.roadvanePage.whenFlushed = function () { return running ? running.then(flush) : flush(); };
  Module.preRun = [].concat(Module.preRun || [], [function () {
    FS.mkdir("/data");
    FS.mount(IDBFS, {}, "/data");
    addRunDependency("roadvane-data");
    FS.syncfs(true, function(err) {
        if (err) storageFailed("read", err);
        synced = signature();
        removeRunDependency("roadvane-data");
    });
  }]);
})();
