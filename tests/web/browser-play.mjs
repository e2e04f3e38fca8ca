// The browser build played in Debian's Chromium (headless, WebGL2 through SwiftShader):
// consent → main menu → level 501 driven by the autopilot to the finish menu, a picture of the
// page that is not blank, a reload that reads the stored money back from IndexedDB; then the
// measures (load → main menu, frames per second in level 501, download size).
//
//   node tests/web/browser-play.mjs --site build-web [--out DIR]
//
// Exits 77 (skipped) where the web build, Chromium or puppeteer-core is missing.
import { createServer } from "node:http";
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
  "--autoplay-policy=no-user-gesture-required", "--no-first-run", "--no-default-browser-check"];
if (process.getuid && process.getuid() === 0) launchArgs.push("--no-sandbox");  // Chromium refuses root otherwise
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, userDataDir: profile, args: launchArgs,
  defaultViewport: { width: 1280, height: 720, deviceScaleFactor: 1 }, protocolTimeout: 900000,
});
const measures = {};
let status = 0;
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

  // 3. The game as a player starts it: page load → main menu, on its own frames.
  t0 = Date.now();
  await page.goto(base + "index.html", { waitUntil: "load" });
  await waitReady(page);
  await page.waitForFunction(() => window.roadvane.status().scene === "MainMenu", { timeout: 120000, polling: 50 });
  measures.pageLoadToMainMenuMs = Date.now() - t0;
  await new Promise((r) => setTimeout(r, 1500));
  await pageShot(page, join(out, "main-menu.png"));
  // Tilt after the first tap (on an empty corner): the sensor's push against gravity becomes the
  // pull in g along the screen's axes.
  const tap = await page.createCDPSession();
  await tap.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: 20, y: 20, id: 7 }] });
  await tap.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await page.waitForFunction(() => window.roadvane.tiltListening, { timeout: 10000, polling: 50 });
  await page.waitForFunction(() => {
    window.dispatchEvent(new DeviceMotionEvent("devicemotion", { accelerationIncludingGravity: { x: 4.905, y: 0, z: 8.496 } }));
    return window.roadvane.tilt !== undefined;
  }, { timeout: 10000, polling: 100 });
  await run(page, { do: "input", expect: { tilt: [-0.5, 0, -8.496 / 9.81] } });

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
