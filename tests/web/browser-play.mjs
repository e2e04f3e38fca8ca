// The browser build played in Debian's Chromium (headless, WebGL2 through SwiftShader):
// consent → main menu → level 501 driven by the autopilot to the finish menu, a picture of the
// page that is not blank, a reload that reads the stored money back from IndexedDB; the page as
// a player opens it (the first tap by touch: full screen and running sound, on a first and a
// return visit; tilt offered only once motion events arrive; EXIT; no game log on the console;
// no web requests beyond the game's own), a failing IndexedDB, a dialog over the level at three
// screen shapes, the pre-compressed files of tools/serve-web.sh; then the measures (load → main
// menu, frames per second in level 501, download size).
//
//   node tests/web/browser-play.mjs --site build-web [--out DIR]
//
// Exits 77 (skipped) where the web build, Chromium or puppeteer-core is missing.
import { spawn } from "node:child_process";
import { createServer, get as httpGet } from "node:http";
import { brotliDecompressSync, gunzipSync } from "node:zlib";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, resolve, sep } from "node:path";

const SKIP = 77;
const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const site = resolve(opt("--site", "build-web"));
const out = resolve(opt("--out", join(site, "test-shots")));
const chromium = process.env.ROADVANE_CHROMIUM || "/usr/bin/chromium";

function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(SKIP);
}
if (!existsSync(join(site, "index.html")) || !existsSync(join(site, "roadvane.wasm")))
  skip(`no web build in ${site} (bash tools/build.sh web; needs Emscripten: tools/install-deps.sh --web)`);
if (!existsSync(chromium)) skip(`no Chromium at ${chromium} (tools/install-deps.sh --web)`);
let puppeteer;
try {
  puppeteer = (await import("puppeteer-core")).default;
} catch {
  skip("puppeteer-core is not installed (tools/install-deps.sh --web runs npm ci in tests/web)");
}

// --- a static server for the site, on a loopback port ---
const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".webmanifest": "application/manifest+json", ".png": "image/png",
  ".json": "application/json",
};
const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
  const file = resolve(site, "." + (path.endsWith("/") ? path + "index.html" : path));
  if (!(file + sep).startsWith(site + sep) && file !== site) {
    res.writeHead(403).end();
    return;
  }
  if (!existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream", "Cache-Control": "no-cache" });
  res.end(readFileSync(file));
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const base = `http://127.0.0.1:${server.address().port}/`;

// --- the answers, checked as the harness's own check mode does ---
function matches(expected, actual) {
  if (expected !== null && typeof expected === "object" && !Array.isArray(expected)) {
    if (actual === null || typeof actual !== "object" || Array.isArray(actual)) return false;
    return Object.keys(expected).every((k) => k in actual && matches(expected[k], actual[k]));
  }
  if (Array.isArray(expected))
    return Array.isArray(actual) && actual.length === expected.length && expected.every((e, i) => matches(e, actual[i]));
  if (typeof expected === "number" && typeof actual === "number")
    return Math.abs(expected - actual) <= 1e-4 * Math.max(1, Math.abs(expected));
  return expected === actual;
}

let failures = 0;
async function run(page, command) {
  const { expect, ...cmd } = command;
  const answer = JSON.parse(await page.evaluate((line) => window.roadvane.command(line), JSON.stringify(cmd)));
  const want = expect === undefined ? { ok: true } : { ok: true, value: expect };
  if (!matches(want, answer)) {
    ++failures;
    console.log(`FAILED: ${JSON.stringify(cmd)}\n  expected ${JSON.stringify(want)}\n  answer   ${JSON.stringify(answer)}`);
  }
  return answer.value;
}

async function waitReady(page) {
  await page.waitForFunction(() => window.roadvane && (window.roadvane.ready || window.roadvane.error), {
    timeout: 180000, polling: 100,
  });
  const error = await page.evaluate(() => window.roadvane.error);
  if (error) throw new Error(`the page did not start: ${error}`);
}

// The canvas as PNG (the harness keeps its frames readable); the page's own picture otherwise.
async function picture(page, file) {
  const data = await page.evaluate(() => document.getElementById("canvas").toDataURL("image/png"));
  writeFileSync(file, Buffer.from(data.split(",")[1], "base64"));
}
async function pageShot(page, file) {
  let timer;
  const limit = new Promise((_, no) => { timer = setTimeout(() => no(new Error("screenshot timed out")), 60000); });
  try {
    await Promise.race([page.screenshot({ path: file }), limit]);
  } catch (e) {
    console.log(`note: no page picture ${file}: ${e.message}`);
  } finally {
    clearTimeout(timer);
  }
}

// How much of the canvas differs from its most common colour (0: one flat colour).
async function canvasVariety(page) {
  return page.evaluate(() => {
    const src = document.getElementById("canvas");
    const c = document.createElement("canvas");
    c.width = 160;
    c.height = 90;
    const g = c.getContext("2d");
    g.drawImage(src, 0, 0, c.width, c.height);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    let dark = 0;  // black or see-through: where the world was not drawn under the controls
    for (let i = 0; i < px.length; i += 4) {
      if (px[i + 3] < 8 || px[i] + px[i + 1] + px[i + 2] < 24) ++dark;
      const key = (px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3);
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    const most = Math.max(...counts.values());
    return { colours: counts.size, share: 1 - most / (px.length / 4), dark: dark / (px.length / 4) };
  });
}

mkdirSync(out, { recursive: true });
const profile = mkdtempSync(join(tmpdir(), "roadvane-chromium-"));
// The game's own web requests (ads, news) resolve nowhere: only the loopback server is reached.
const launchArgs = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--window-size=1280,720",
  "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
  "--no-first-run", "--no-default-browser-check"];
if (process.getuid && process.getuid() === 0) launchArgs.push("--no-sandbox");  // Chromium refuses root otherwise
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, userDataDir: profile, args: launchArgs,
  defaultViewport: { width: 1280, height: 720, deviceScaleFactor: 1 }, protocolTimeout: 900000,
});
const measures = {};
let status = 0;
function fail(what) {
  ++failures;
  console.log(`FAILED: ${what}`);
}
// A tap of one finger, as a phone delivers it (touchstart, touchend).
async function fingerTap(page, x, y) {
  const cdp = await page.createCDPSession();
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 9 }] });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
}
// The page's Web Audio contexts (Emscripten's OpenAL) and full screen.
const tapState = (page) => page.evaluate(() => window.roadvane.firstTapState());
async function waitFor(page, fn, what, timeout = 15000) {
  try {
    await page.waitForFunction(fn, { timeout, polling: 100 });
    return true;
  } catch {
    fail(`${what} (state ${JSON.stringify(await tapState(page).catch(() => null))})`);
    return false;
  }
}
// The web requests the game makes on its own: the consent region, the two ad switches and the
// promotion page (its picture only once the page answered).
const allowedRequests = [
  "https://adservice.example/getconfig/pubvendors", "https://www.pelmint.example/roadvane3d/adswitch.txt",
  "https://www.pelmint.example/roadvane3d/adselector.txt",
  "https://www.pelmint.example/pubgames/and/0026102/0026102Small.html",
];
try {
  const page = await browser.newPage();
  page.on("console", (m) => { if (process.env.ROADVANE_WEB_CONSOLE || /error|fail|does not compile|cannot/i.test(m.text())) console.log(`page: ${m.text()}`); });
  page.on("pageerror", (e) => console.log(`page error: ${e.message}`));

  // 1. The first launch, driven by the harness.
  let t0 = Date.now();
  await page.goto(base + "index.html?harness", { waitUntil: "load" });
  await waitReady(page);
  measures.harnessPageToReadyMs = Date.now() - t0;
  const flow = [
    { do: "web", url: "https://adservice.example/getconfig/pubvendors", body: "{\"is_request_in_eea_or_unknown\":\"true\"}" },
    { do: "frames", n: 6 },
    { do: "node", path: "/ConsentCanvas/Dialog", expect: { active: true } },
    { do: "click", path: "/ConsentCanvas/Dialog/AgreeButton" },
    { do: "pref", key: "Consent", expect: { int: 1 } },
    { do: "frames", n: 3 },
    { do: "state", expect: { scene: 1, name: "MainMenu" } },
    { do: "seconds", s: 2 },
    { do: "click", path: "/Menus/MainMenuCanvas/MainPanel/PlayButton" },
    { do: "frames", n: 30 },
    { do: "click", path: "/Menus/VehicleSelectionCanvas/SelectButton" },
    { do: "frames", n: 30 },
    { do: "click", path: "/Menus/LevelSelectionCanvas/Buttons/Level1" },
    { do: "frames", n: 2 },
    { do: "ads", expect: { showing: "interstitial" } },
    { do: "ads", end: "closed" },
    { do: "frames", n: 30 },
    // The page has no threads: the loading screen reads the level at once.
    { do: "seconds", s: 1 },
    { do: "state", expect: { scene: 2, timeScale: 0 } },
    { do: "click", path: "/ControlsDialogCanvas/ControlsDialog/ArrowsButton" },
    { do: "frames", n: 3 },
    { do: "click", path: "/DrivingCanvas/CharacterUI/EnterVehicleButton" },
    { do: "frames", n: 2 },
  ];
  for (const c of flow) await run(page, c);

  // Two fingers at once, as the browser delivers them: the gas pedal and the right arrow.
  const touch = await page.createCDPSession();
  const fingers = [{ x: 1200, y: 610, id: 1 }, { x: 220, y: 610, id: 2 }];
  const pedal = (name) => ({ do: "get", target: { path: `/DrivingCanvas/TruckUI/${name}`, component: "TouchButton" }, field: "value" });
  await touch.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers });
  await run(page, { do: "frames", n: 2 });
  await run(page, { ...pedal("GasButton"), expect: 1 });
  await run(page, { ...pedal("RightButton"), expect: 1 });
  await touch.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await run(page, { do: "frames", n: 2 });
  await run(page, { ...pedal("GasButton"), expect: 0 });
  await run(page, { ...pedal("RightButton"), expect: 0 });
  await picture(page, join(out, "level-start.png"));

  // The route is long (some 1.5 km through traffic): as the native scenarios do, the truck is put
  // shortly before the checkpoint, then before the parking bay, and drives through each itself.
  const truck = "/TruckAndCargo/Truck";
  await run(page, { do: "place", node: truck, at: "/Checkpoint", back: 40 });
  await run(page, { do: "autopilot", node: truck, to: ["/Checkpoint"], speed: 30, stop: false, wait: true, timeout: 60,
    expect: { ended: "arrived", via: "panel" } });
  await run(page, { do: "get", target: "GameManager", field: "checkPoint1", expect: true });
  await picture(page, join(out, "level-driving.png"));
  // Commands that run no frame (get, pref, place) leave the last frame's picture as it was.
  const driving = await canvasVariety(page);
  if (driving.dark > 0.5) {
    ++failures;
    console.log(`FAILED: the level is not drawn under the driving panel (${JSON.stringify(driving)})`);
  }
  await run(page, { do: "place", node: truck, at: "/Parking", back: 30 });
  await run(page, { do: "autopilot", node: truck, to: ["/Parking"], speed: 30, wait: true, timeout: 60,
    expect: { ended: "frozen", via: "panel" } });
  await run(page, { do: "pref", key: "Money", expect: { int: 1200 } });
  await run(page, { do: "pref", key: "FinishedLevelID", expect: { int: 501 } });
  await run(page, { do: "node", path: "/MenuCanvas/NextLevelButton", expect: { active: true } });
  await run(page, { do: "frames", n: 30 });
  await picture(page, join(out, "finish-menu.png"));
  const variety = await canvasVariety(page);
  measures.finishPictureColours = variety.colours;
  if (variety.colours < 16 || variety.share < 0.05) {
    ++failures;
    console.log(`FAILED: the finish picture is blank (${JSON.stringify(variety)})`);
  }

  // What the page copies into IndexedDB after a change: the store file alone, no write-ahead
  // log or its index beside it (each would be copied whole again after every commit).
  const stored = await page.evaluate(() => Module.FS.readdir("/data").filter((n) => n[0] !== ".")
    .map((n) => [n, Module.FS.stat("/data/" + n).size]));
  measures.savedFolderBytes = Object.fromEntries(stored);
  if (stored.some(([n]) => /-(wal|shm)$/.test(n))) {
    ++failures;
    console.log(`FAILED: the saved folder holds a write-ahead log: ${JSON.stringify(stored)}`);
  }

  // 2. A reload: the money comes back from IndexedDB.
  await page.reload({ waitUntil: "load" });
  await waitReady(page);
  await run(page, { do: "pref", key: "Money", expect: { int: 1200 } });
  await run(page, { do: "pref", key: "FinishedLevelID", expect: { int: 501 } });
  // Level 501 again at the next start, its controls dialog already answered (for the measures).
  for (const [key, value] of [["LevelID", 501], ["MapSection", 11], ["Timer", 300], ["LevelMoney", 1000], ["ControlsDialog", 1]])
    await run(page, { do: "pref", key, int: value });

  // 3. The game as a player starts it, in a profile of its own (no gesture on the site before):
  // page load → consent → main menu, on its own frames. What it asks of the network and writes
  // on the console is watched.
  const playerProfile = await browser.createBrowserContext();
  const player = await playerProfile.newPage();
  // A phone's rule for sound, which headless Chromium does not apply whatever its flags: a Web
  // Audio context starts suspended and resumes only within a gesture that activates the page
  // (a touchend, not a touchstart or pointerdown).
  await player.evaluateOnNewDocument(() => {
    const Real = window.AudioContext;
    const resume = Real.prototype.resume;
    Real.prototype.resume = function () {
      return navigator.userActivation.isActive ? resume.call(this)
        : Promise.reject(new DOMException("no gesture", "NotAllowedError"));
    };
    window.AudioContext = window.webkitAudioContext = class extends Real {
      constructor(...args) { super(...args); this.suspend(); }
    };
  });
  const requests = [], consoleLines = [];
  player.on("request", (r) => { if (!r.url().startsWith(base)) requests.push(r.url()); });
  player.on("console", (m) => consoleLines.push(m.text()));
  await player.goto(base + "index.html", { waitUntil: "load" });
  await waitReady(player);
  await player.waitForFunction(() => window.roadvane.status().frame > 30, { timeout: 60000, polling: 50 });
  // No gesture yet: the sound waits (the browser runs without an autoplay exception).
  const before = await tapState(player);
  if (before.audio.length === 0 || before.audio.includes("running") || before.fullscreen)
    fail(`before the first tap: ${JSON.stringify(before)}`);
  measures.firstVisitBeforeTap = before;
  // The first tap, by touch on an empty corner: full screen and the sound.
  await fingerTap(player, 20, 20);
  if (await waitFor(player, () => { const s = window.roadvane.firstTapState();
    return s.fullscreen && s.audio.length > 0 && s.audio.every((a) => a === "running"); }, "first visit: the first tap gave no full screen or sound"))
    measures.firstVisitAfterTap = await tapState(player);
  await player.evaluate(() => document.exitFullscreen());
  // The consent query finds no server here: the dialog stays until the player agrees.
  await run(player, { do: "node", path: "/ConsentCanvas/Dialog", expect: { active: true } });
  await run(player, { do: "click", path: "/ConsentCanvas/Dialog/AgreeButton" });
  await run(player, { do: "seconds", s: 2 });
  await run(player, { do: "state", expect: { scene: 1, name: "MainMenu" } });
  await pageShot(player, join(out, "main-menu.png"));

  // Tilt: without motion events the settings say why and keep the scheme; once they come it is offered.
  if (await player.evaluate(() => window.roadvane.tiltOff) !== "NO TILT SENSOR")
    fail(`tilt offered before any motion event: ${await player.evaluate(() => window.roadvane.tiltOff)}`);
  const controlsLabel = "/Menus/SettingsCanvas/SettingsPanel/ControlsButton/Label";
  const controlsButton = "/Menus/SettingsCanvas/SettingsPanel/ControlsButton";
  await run(player, { do: "pref", key: "ControlType", int: 1 });
  await run(player, { do: "load", scene: "MainMenu" });  // the panel reads the scheme when created
  await run(player, { do: "seconds", s: 1 });
  await run(player, { do: "click", path: "/Menus/MainMenuCanvas/MainPanel/SettingsButton" });
  await run(player, { do: "frames", n: 60 });
  await run(player, { do: "node", path: controlsLabel, expect: { text: "STEERING WHEEL" } });
  await run(player, { do: "click", path: controlsButton });
  await run(player, { do: "node", path: controlsLabel, expect: { text: "NO TILT SENSOR" } });
  await run(player, { do: "pref", key: "ControlType", expect: { int: 1 } });
  await run(player, { do: "frames", n: 2 });
  await pageShot(player, join(out, "settings-no-tilt.png"));
  // The sensor's push against gravity becomes the pull in g along the screen's axes.
  await player.waitForFunction(() => {
    window.dispatchEvent(new DeviceMotionEvent("devicemotion", { accelerationIncludingGravity: { x: 4.905, y: 0, z: 8.496 } }));
    return window.roadvane.tiltOff === "";
  }, { timeout: 10000, polling: 100 });
  await run(player, { do: "input", expect: { tilt: [-0.5, 0, -8.496 / 9.81] } });
  for (const label of ["L/R ARROWS", "STEERING WHEEL", "ACCELEROMETER"]) {
    await run(player, { do: "click", path: controlsButton });
    await run(player, { do: "node", path: controlsLabel, expect: { text: label } });
  }
  await run(player, { do: "pref", key: "ControlType", expect: { int: 2 } });

  // EXIT → YES: the frames stop and the page says the game is closed.
  await run(player, { do: "load", scene: "MainMenu" });
  await run(player, { do: "seconds", s: 1 });
  await run(player, { do: "click", path: "/Menus/MainMenuCanvas/MainPanel/ExitButton" });
  await run(player, { do: "frames", n: 30 });
  await run(player, { do: "click", path: "/Menus/MainMenuCanvas/ExitPanel/YesButton" });
  const closed = await player.evaluate(() => ({ closed: !!window.roadvane.closed, ready: window.roadvane.ready,
    shown: getComputedStyle(document.getElementById("closed")).display !== "none",
    text: document.getElementById("closed").innerText }));
  if (!closed.closed || closed.ready || !closed.shown || !/The game is closed/.test(closed.text))
    fail(`EXIT did not close the game: ${JSON.stringify(closed)}`);
  await pageShot(player, join(out, "closed.png"));

  // A return visit: the menu music starts with the first tap again.
  t0 = Date.now();
  await player.goto(base + "index.html", { waitUntil: "load" });
  await waitReady(player);
  await player.waitForFunction(() => window.roadvane.status().scene === "MainMenu", { timeout: 120000, polling: 50 });
  measures.pageLoadToMainMenuMs = Date.now() - t0;
  measures.returnVisitBeforeTap = await tapState(player);
  if (measures.returnVisitBeforeTap.audio.includes("running")) fail(`return visit: sound before a tap ${JSON.stringify(measures.returnVisitBeforeTap)}`);
  await fingerTap(player, 20, 20);
  if (await waitFor(player, () => { const s = window.roadvane.firstTapState();
    return s.fullscreen && s.audio.length > 0 && s.audio.every((a) => a === "running"); }, "return visit: the first tap gave no full screen or sound"))
    measures.returnVisitAfterTap = await tapState(player);
  await player.evaluate(() => document.exitFullscreen());

  // Nothing but the game's own requests left the machine, and none of its log on the console.
  const strange = requests.filter((u) => !allowedRequests.includes(u));
  measures.gameRequests = [...new Set(requests)];
  if (strange.length) fail(`requests beyond the game's own: ${JSON.stringify([...new Set(strange)])}`);
  const gameLog = new Set(await player.evaluate(() => window.roadvane.log));
  const logged = consoleLines.filter((t) => gameLog.has(t) || /NEMA KONEKCIJE|IS REWARD Loaded|^(audio|page|scene):/.test(t));
  if (logged.length) fail(`the game's log on the console: ${JSON.stringify(logged.slice(0, 5))}`);
  measures.consoleLines = consoleLines.filter((t) => !/^Failed to load resource/.test(t)).slice(0, 10);
  await playerProfile.close();
  await run(page, { do: "pref", key: "ControlsDialog", int: 1 });

  // 4. Level 501 on the page's own animation frames.
  await page.goto(base + "index.html?scene=2", { waitUntil: "load" });
  await waitReady(page);
  await page.waitForFunction(() => window.roadvane.status().scene === "Level1", { timeout: 120000, polling: 50 });
  await new Promise((r) => setTimeout(r, 2000));
  const a = await page.evaluate(() => ({ f: window.roadvane.status().frame, t: performance.now() }));
  await new Promise((r) => setTimeout(r, 5000));
  const b = await page.evaluate(() => ({ f: window.roadvane.status().frame, t: performance.now() }));
  measures.level501AnimationFramesPerSecond = Math.round((b.f - a.f) / ((b.t - a.t) / 1000) * 10) / 10;
  await pageShot(page, join(out, "level-play.png"));
  // The truck standing at the start while the player is on foot, 30 s of real frames: how far
  // it was moved (by traffic, say). A figure for now, not a check.
  const truckAt = () => page.evaluate(() => window.roadvane.status("/TruckAndCargo/Truck").position);
  const startAt = await truckAt();
  await new Promise((r) => setTimeout(r, 23000));
  const laterAt = await truckAt();
  if (startAt && laterAt) {
    measures.truckMovedStandingAtStartM = Math.round(Math.hypot(laterAt[0] - startAt[0], laterAt[2] - startAt[2]) * 100) / 100;
    if (measures.truckMovedStandingAtStartM > 1) console.log(`note: the standing truck was moved ${measures.truckMovedStandingAtStartM} m in 30 s`);
  }
  // 5a. IndexedDB refused: one notice, one console line, the game plays on.
  const noIdb = await browser.newPage();
  const idbLines = [];
  noIdb.on("console", (m) => idbLines.push(m.text()));
  await noIdb.evaluateOnNewDocument(() => {
    IDBFactory.prototype.open = function () { throw new DOMException("storage is switched off", "SecurityError"); };
  });
  await noIdb.goto(base + "index.html?harness", { waitUntil: "load" });
  await waitReady(noIdb);
  for (let i = 0; i < 5; ++i) {
    await run(noIdb, { do: "pref", key: "Money", int: 100 + i });
    await run(noIdb, { do: "frames", n: 30 });
  }
  const idb = await noIdb.evaluate(() => ({ notice: window.roadvane.storageNotice,
    shown: document.getElementById("notice").classList.contains("shown") }));
  const idbLogged = idbLines.filter((t) => /saved progress could not/.test(t));
  if (idb.notice !== "progress cannot be saved in this browser" || !idb.shown || idbLogged.length !== 1)
    fail(`IndexedDB refused: ${JSON.stringify(idb)}, console ${JSON.stringify(idbLogged)}`);
  await run(noIdb, { do: "pref", key: "Money", expect: { int: 104 } });
  await pageShot(noIdb, join(out, "no-storage.png"));
  await noIdb.close();

  // 5b. The controls dialog over level 501 at a wide phone's, an upright phone's and a tablet's
  // shape: it dims the whole screen; upright, the hint to turn the phone covers the game.
  for (const shape of [{ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    { width: 1024, height: 768, deviceScaleFactor: 1 }]) {
    const p = await browser.newPage();
    await p.setViewport(shape);
    await p.goto(base + "index.html?harness", { waitUntil: "load" });
    await waitReady(p);
    for (const [key, value] of [["LevelID", 501], ["MapSection", 11], ["Timer", 300], ["ControlsDialog", 0]])
      await run(p, { do: "pref", key, int: value });
    await run(p, { do: "load", scene: 2 });
    await run(p, { do: "frames", n: 20 });
    await run(p, { do: "node", path: "/ControlsDialogCanvas/ControlsDialog", expect: { activeInHierarchy: true } });
    // The corners of the canvas are dimmed as much as the middle's edge of the 16:9 box.
    const corners = await p.evaluate(() => {
      const src = document.getElementById("canvas");
      const c = document.createElement("canvas");
      c.width = src.width; c.height = src.height;
      const g = c.getContext("2d");
      g.drawImage(src, 0, 0);
      const at = (x, y) => { const d = g.getImageData(x, y, 1, 1).data; return (d[0] + d[1] + d[2]) / 3; };
      return [at(2, 2), at(c.width - 3, 2), at(2, c.height - 3), at(c.width - 3, c.height - 3)];
    });
    if (corners.some((v) => v > 70)) fail(`${shape.width}x${shape.height}: a corner is not dimmed (${corners})`);
    const upright = shape.height > shape.width;
    const hint = await p.evaluate(() => {
      const el = document.getElementById("turn");
      return { shown: getComputedStyle(el).display !== "none", px: parseFloat(getComputedStyle(el).fontSize) };
    });
    if (hint.shown !== upright || (upright && hint.px < 20)) fail(`${shape.width}x${shape.height}: turn hint ${JSON.stringify(hint)}`);
    await pageShot(p, join(out, `dialog-${shape.width}x${shape.height}.png`));
    await p.close();
  }

  // 5. On a phone: held upright, a hint to turn it sideways; sideways, the game alone.
  const phone = await browser.newPage();
  await phone.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await phone.goto(base + "index.html?harness", { waitUntil: "load" });
  await waitReady(phone);
  const hint = () => phone.evaluate(() => getComputedStyle(document.getElementById("turn")).display !== "none");
  const upright = await hint();
  await phone.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const sideways = await hint();
  if (!upright || sideways) {
    ++failures;
    console.log(`FAILED: the turn-sideways hint shows upright: ${upright}, sideways: ${sideways}`);
  }
  await phone.close();

  // 6. Offline: the service worker has the site; with the server gone the game still starts.
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await new Promise((r) => setTimeout(r, 1000));
  server.closeAllConnections();
  await new Promise((r) => server.close(r));
  await page.goto(base + "index.html", { waitUntil: "load" });
  await waitReady(page);
  await page.waitForFunction(() => window.roadvane.status().scene === "MainMenu", { timeout: 120000, polling: 50 });

  // 7a. tools/serve-web.sh's server: the brotli or gzip copy as the browser accepts, the plain
  // file otherwise, the right type, and nothing outside the site.
  const serve = spawn(process.execPath, [new URL("../../tools/web/serve.mjs", import.meta.url).pathname,
    "--dir", site, "--port", "0", "--host", "127.0.0.1"], { stdio: ["ignore", "pipe", "inherit"] });
  try {
    const port = await new Promise((ok, no) => {
      serve.stdout.on("data", (d) => { const m = /:(\d+)\//.exec(String(d)); if (m) ok(Number(m[1])); });
      serve.on("exit", () => no(new Error("serve.mjs ended")));
    });
    const fetchRaw = (path, encoding) => new Promise((ok, no) => {
      httpGet({ host: "127.0.0.1", port, path, headers: encoding ? { "Accept-Encoding": encoding } : {} }, (res) => {
        const parts = [];
        res.on("data", (d) => parts.push(d));
        res.on("end", () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
      }).on("error", no);
    });
    const wasm = readFileSync(join(site, "roadvane.wasm"));
    const rows = [["gzip, deflate, br", "br", brotliDecompressSync], ["gzip", "gzip", gunzipSync], ["", undefined, (b) => b],
      ["br;q=0, gzip", "gzip", gunzipSync]];
    for (const [accept, encoding, decode] of rows) {
      const r = await fetchRaw("/roadvane.wasm", accept);
      if (r.status !== 200 || r.headers["content-encoding"] !== encoding || r.headers["content-type"] !== "application/wasm" ||
          !/Accept-Encoding/.test(r.headers.vary || "") || !decode(r.body).equals(wasm))
        fail(`serve-web with Accept-Encoding "${accept}": ${r.status} ${JSON.stringify(r.headers)}`);
      if (encoding === "br") measures.wasmBrotliBytes = r.body.length;
    }
    for (const path of ["/CMakeCache.txt", "/../README.md", "/%2e%2e/README.md"])
      if ((await fetchRaw(path, "")).status !== 404) fail(`serve-web sent ${path}`);
  } finally {
    serve.kill();
  }
  const compressed = (ext) => ["index.html", "roadvane-page.js", "roadvane.js", "roadvane.wasm", "roadvane.data"]
    .reduce((sum, f) => sum + statSync(join(site, f + ext)).size, 0);
  measures.downloadGzipBytes = compressed(".gz");
  measures.downloadBrotliBytes = compressed(".br");

  // 7. A browser without WebGL2: a clear message, and the game's files are not fetched.
  const bare = await browser.newPage();
  await bare.evaluateOnNewDocument(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === "webgl2" ? null : get.call(this, kind, ...rest);
    };
  });
  const fetched = [];
  bare.on("request", (r) => fetched.push(r.url()));
  await bare.goto(base + "index.html", { waitUntil: "load" });
  const said = await bare.evaluate(() => ({ error: window.roadvane.error, shown: document.getElementById("message").offsetParent !== null }));
  if (!said.shown || !/needs WebGL2/.test(said.error || "") || fetched.some((u) => /roadvane\.(js|wasm|data)/.test(u))) {
    ++failures;
    console.log(`FAILED: without WebGL2: ${JSON.stringify(said)}, fetched ${JSON.stringify(fetched)}`);
  }

  const files = readdirSync(site).filter((f) => /\.(html|js|wasm|data|webmanifest|png)$/.test(f));
  measures.siteBytes = Object.fromEntries(files.map((f) => [f, statSync(join(site, f)).size]));
  measures.siteTotalBytes = Object.values(measures.siteBytes).reduce((x, y) => x + y, 0);
  const tooBig = files.filter((f) => statSync(join(site, f)).size > 25 * 1024 * 1024);
  if (tooBig.length) {
    ++failures;
    console.log(`FAILED: files over 25 MB: ${tooBig.join(", ")}`);
  }
  writeFileSync(join(out, "measures.json"), JSON.stringify(measures, null, 2) + "\n");
  console.log(`measures: ${JSON.stringify(measures)}`);
} catch (e) {
  console.log(`FAILED: ${e.stack || e}`);
  status = 1;
} finally {
  await browser.close();
  if (server.listening) server.close();
  rmSync(profile, { recursive: true, force: true });
}
if (failures) status = 1;
console.log(status ? `browser test failed (${failures} failed checks)` : "browser test passed");
process.exit(status);
