// The page around the game: canvas size, loading bar, the message when WebGL2 is missing, the
// first tap (full screen, landscape, tilt permission, sound), tilt, the wake lock while
// driving, the offline service worker, and window.roadvane for the harness.
"use strict";
(function () {
  var params = new URLSearchParams(location.search);
  var harness = params.has("harness");
  var consoleLog = params.has("log");  // the game's log on the console, for debugging
  // Pixels per CSS pixel: the screen's, capped so a phone's 3x screen does not cost 9x the work.
  var maxRatio = Math.max(0.5, Math.min(3, parseFloat(params.get("dpr")) || 1.5));
  var canvas = document.getElementById("canvas");
  var cover = document.getElementById("cover");
  var fill = document.getElementById("fill");
  var statusText = document.getElementById("status");
  var message = document.getElementById("message");
  var notice = document.getElementById("notice");
  var closedCover = document.getElementById("closed");
  document.getElementById("again").addEventListener("click", function() { location.reload(); });
  var loadStarted = performance.now();

  var roadvane = window.roadvane = {
      ready : false,
      harness : harness,
      loadMs : null,  // page start → the game takes commands
      error : null,
      // One harness command line in, its answer line out (a promise: it resolves once what the
      // command stored is in IndexedDB).
      command : function(line) {
          if (!roadvane.ready) return Promise.reject(new Error("the game is not ready"));
          var answer = Module.ccall("roadvane_command", "string", [ "string" ], [ String(line) ]);
          return Module.roadvanePage.whenFlushed().then(function() { return answer; });
      },
      // The scene shown and the frames run so far (the frames stay the page's own); with a node
      // path, also that node's world position.
      status : function(path) {
          return roadvane.ready ? JSON.parse(Module.ccall("roadvane_status", "string", [ "string" ], [ path || "" ]))
                                : null;
      },
      log : []
  };

  function fail(text) {
    roadvane.error = text;
    message.textContent = text;
    cover.classList.add("failed");
    cover.classList.remove("gone");
  }

  function resize() {
    var ratio = Math.min(window.devicePixelRatio || 1, maxRatio);
    var w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    var h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  }
  window.addEventListener("resize", resize);
  resize();

  // Without WebGL2 nothing downloads: the page says why instead.
  var probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    fail("This game needs WebGL2, which this browser does not offer (or has switched off). " +
         "Try a current Chrome, Firefox, Edge or Safari, and check that hardware acceleration is on.");
    return;
  }
  probe = null;

  // --- tilt: gravity in g along the screen's axes (x right, y up, z towards the viewer) ---
  function screenAngle() {
    if (screen.orientation && typeof screen.orientation.angle === "number") return screen.orientation.angle;
    return typeof window.orientation === "number" ? window.orientation : 0;
  }
  function sendTilt(gx, gy, gz) {
    var a = screenAngle() * Math.PI / 180, c = Math.cos(a), s = Math.sin(a);
    roadvane.tilt = [gx * c + gy * s, -gx * s + gy * c, gz];  // what the game gets (also for a look on a phone)
    if (roadvane.ready) Module._roadvane_set_tilt(roadvane.tilt[0], roadvane.tilt[1], roadvane.tilt[2]);
  }
  // Tilt steering is offered only once motion events arrive; until then the game is told why
  // not, and its menus say so (a plain-http address gets no sensors in Chromium or iOS).
  var motionSeen = false, motionAllowed = null;  // null: no permission asked (or none needed)
  function tiltReason() {
      if (motionSeen) return "";
      if (!window.isSecureContext) return "TILT NEEDS HTTPS";
      if (motionAllowed === false) return "TILT NOT ALLOWED";
      return "NO TILT SENSOR";
  }
  function tellTilt() {
      roadvane.tiltOff = tiltReason();
      if (roadvane.ready && !harness) Module.ccall("roadvane_set_tilt_state", null, [ "string" ], [ roadvane.tiltOff ]);
  }
  function onMotion(e) {
    var g = e.accelerationIncludingGravity;
    if (!g || g.x === null || g.x === undefined) return;
    if (!motionSeen) {
        motionSeen = true;
        tellTilt();
    }
    // The sensor reads the push against gravity: the pull is its opposite.
    sendTilt(-g.x / 9.81, -g.y / 9.81, -g.z / 9.81);
  }
  function onOrientation(e) {
    if (motionSeen || e.beta === null || e.gamma === null) return;
    var b = e.beta * Math.PI / 180, gm = e.gamma * Math.PI / 180;
    sendTilt(Math.sin(gm) * Math.cos(b), -Math.sin(b), -Math.cos(gm) * Math.cos(b));
  }
  function listenTilt() {
      if (roadvane.tiltListening) return;
      roadvane.tiltListening = true;
      window.addEventListener("devicemotion", onMotion);
      window.addEventListener("deviceorientation", onOrientation);
  }
  var M = window.DeviceMotionEvent, O = window.DeviceOrientationEvent;
  var motionNeedsPermission = !!(M && typeof M.requestPermission === "function");
  if (!motionNeedsPermission) listenTilt();  // no permission to ask (Android, desktop): listen at once

  // --- taps: what browsers allow only in answer to the player ---
  // Full screen, the landscape lock, the motion permission (iOS) and the sound need a gesture
  // that grants them: a touchend, pointerup or click (a pointerdown or touchstart grants no
  // full screen). Each is asked again at every tap until it holds, or the browser says it never
  // will; the sound is resumed whenever it is not running (a return visit starts suspended).
  var fullHeld = harness || !document.documentElement.requestFullscreen;  // iPhone Safari: none
  var lockHeld = harness || !(screen.orientation && screen.orientation.lock);
  var fullAsking = false, lockAsking = false, motionAsking = false;
  function lockLandscape() {
      if (lockHeld || lockAsking) return;
      lockAsking = true;
      screen.orientation.lock("landscape")
          .then(function() { lockHeld = true; },
                function(e) {
                    // Not on this device (a desktop, most tablets in a window): it never will be.
                    if (e && e.name === "NotSupportedError") lockHeld = true;
                })
          .then(function() { lockAsking = false; });
  }
  function onGesture() {
      if (!fullHeld && !fullAsking && !document.fullscreenElement) {
          fullAsking = true;
          var asked;
          try {
              asked = document.documentElement.requestFullscreen({navigationUI : "hide"});
          } catch (e) { asked = Promise.reject(e); }
          Promise.resolve(asked)
              .then(
                  function() {
                      fullHeld = true;
                      lockLandscape();
                  },
                  function() {})
              .then(function() { fullAsking = false; });
      } else if (document.fullscreenElement) {
          fullHeld = true;
          lockLandscape();
      }
      if (motionNeedsPermission && motionAllowed !== true && !motionAsking) {
          motionAsking = true;
          M.requestPermission()
              .then(
                  function(r) {
                      motionAllowed = r === "granted";
                      if (motionAllowed) listenTilt();
                      tellTilt();
                  },
                  function() {})
              .then(function() { motionAsking = false; });
          if (O && typeof O.requestPermission === "function") O.requestPermission().catch(function() {});
      }
      if (roadvane.ready && !document.hidden) Module.roadvanePage.resumeAudio();
  }
  ["touchend", "pointerup", "click", "keydown"].forEach(function(
      type) { window.addEventListener(type, onGesture, {capture : true, passive : true}); });
  // What the taps have achieved so far, for a look from outside (the browser test).
  roadvane.firstTapState = function() {
      return {
          fullscreen : !!document.fullscreenElement,
          fullHeld : fullHeld,
          lockHeld : lockHeld,
          audio : roadvane.ready ? Module.roadvanePage.audioStates() : []
      };
  };

  // --- the wake lock: the screen stays on while a level is driven ---
  var wantLock = false, lock = null;
  function takeLock() {
    if (!wantLock || lock || !navigator.wakeLock || document.visibilityState !== "visible") return;
    navigator.wakeLock.request("screen").then(function (l) {
      lock = l;
      l.addEventListener("release", function () { lock = null; });
      if (!wantLock) l.release();
    }).catch(function () {});
  }
  document.addEventListener("visibilitychange", function () {
    takeLock();
    if (document.visibilityState === "hidden" && roadvane.ready) Module.roadvanePage.flush();
  });
  window.addEventListener("pagehide", function () { if (roadvane.ready) Module.roadvanePage.flush(); });

  // --- the program ---
  var page = {
      noWebGl : function(reason) {
          fail("This game needs WebGL2, and the browser refused it (" + reason + "). " +
               "Check that hardware acceleration is on, or try another browser.");
      },
      ready : function() {
          roadvane.loadMs = performance.now() - loadStarted;
          roadvane.ready = true;
          tellTilt();
          cover.classList.add("gone");
          canvas.focus();
      },
      // The game quit (EXIT in the main menu): a page cannot close its tab, so it says so.
      closed : function() {
          roadvane.closed = true;
          roadvane.ready = false;
          closedCover.classList.add("shown");
          if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function() {});
      },
      // IndexedDB refused (private windows of some browsers, storage switched off, a full disk):
      // the game plays on, and the player learns once that nothing will be kept.
      noStorage : function() {
          roadvane.storageNotice = notice.textContent;
          notice.classList.add("shown");
          setTimeout(function() { notice.classList.remove("shown"); }, 8000);
      },
      // A C++ exception ended the program: its message, not the browser's bare exception number.
      stopped : function(what) {
          fail((roadvane.ready ? "The game stopped: " : "The game could not start: ") + what);
          roadvane.ready = false;
      },
      driving : function(on) {
          wantLock = on;
          if (on) takeLock();
          else if (lock) {
              lock.release();
              lock = null;
          }
      }
  };

  window.Module = {
      canvas : canvas,
      arguments :
          (harness ? [ "--harness" ] : [])
              .concat(params.has("scene") ? [ "--scene", params.get("scene") ] : [], consoleLog ? [ "--log" ] : []),
      roadvanePage : page,
      // The game's log stays off the console unless asked for (?log); roadvane.log keeps it.
      print : function(text) {
          roadvane.log.push(text);
          if (consoleLog) console.log(text);
      },
      printErr : function(text) {
          roadvane.log.push(text);
          if (consoleLog) console.warn(text);
      },
      // Emscripten reports the data file's download as "Downloading data... (done/total)".
      setStatus : function(text) {
          var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
          if (m) {
              fill.style.width = Math.min(100, 100 * parseFloat(m[1]) / Math.max(1, parseFloat(m[2]))) + "%";
              statusText.textContent = "Loading… " + Math.round(parseFloat(m[1]) / 1048576 * 10) / 10 + " MB";
          } else if (text) {
              statusText.textContent = text.replace(/\.\.\./, "…");
          } else {
              fill.style.width = "100%";
              statusText.textContent = "Starting…";
          }
      },
      onAbort : function(what) { fail("The game stopped: " + what); }
  };
  window.addEventListener("error", function (e) { if (!roadvane.ready) fail("The game could not start: " + e.message); });

  // Offline play and install: the service worker keeps the site's files.
  if ("serviceWorker" in navigator && !harness && window.isSecureContext) {
    navigator.serviceWorker.register("sw.js").catch(function () {});
  }

  var script = document.createElement("script");
  script.src = "roadvane.js";
  script.onerror = function () { fail("The game's files could not be loaded. Check the connection and reload."); };
  document.body.appendChild(script);
})();
