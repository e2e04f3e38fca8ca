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

  function write() {
    var sig = signature();
    if (sig === synced) return Promise.resolve();
    return new Promise(function (resolve) {
      FS.syncfs(false, function (err) {
        if (err) console.error("saved progress could not be written: " + err);
        else synced = sig;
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
  // Resolves once every change made so far is in IndexedDB.
  Module.roadvanePage.whenFlushed = function () { return running ? running.then(flush) : flush(); };
  Module.preRun = [].concat(Module.preRun || [], [function () {
    FS.mkdir("/data");
    FS.mount(IDBFS, {}, "/data");
    addRunDependency("roadvane-data");
    FS.syncfs(true, function (err) {
      if (err) console.error("saved progress could not be read: " + err);
      synced = signature();
      removeRunDependency("roadvane-data");
    });
  }]);
})();
