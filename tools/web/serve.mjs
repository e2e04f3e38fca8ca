// Serves the browser build's site with its pre-compressed copies (brotli, else gzip, as the
// browser accepts), the right types and no caching by the browser (the service worker keeps
// the offline copy). Only the site's own kinds of files are served, and nothing outside it.
//   node tools/web/serve.mjs --dir build-web [--port 8000] [--host 127.0.0.1] [--cert C --key K]
import { createServer as createHttp } from "node:http";
import { createServer as createHttps } from "node:https";
import { existsSync, readFileSync, statSync, createReadStream } from "node:fs";
import { extname, resolve, sep } from "node:path";

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const dir = resolve(opt("--dir", "build-web"));
const port = Number(opt("--port", "8000"));
const host = opt("--host", "127.0.0.1");
const cert = opt("--cert", null), key = opt("--key", null);

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".webmanifest": "application/manifest+json", ".png": "image/png",
};
if (!existsSync(resolve(dir, "index.html"))) {
  console.error(`serve-web: no site in ${dir} (bash tools/build.sh web)`);
  process.exit(1);
}

// The copy to send for this request: [path, encoding or null].
function pick(file, accept) {
  const wants = (enc) => new RegExp(`(^|,)\\s*${enc}\\s*(;\\s*q=(1(\\.0*)?|0\\.\\d*[1-9]\\d*))?\\s*(,|$)`, "i").test(accept);
  for (const [enc, ext] of [["br", ".br"], ["gzip", ".gz"]]) {
    const copy = file + ext;
    if (wants(enc) && existsSync(copy) && statSync(copy).mtimeMs >= statSync(file).mtimeMs) return [copy, enc];
  }
  return [file, null];
}

function handle(req, res) {
  if (req.method !== "GET" && req.method !== "HEAD") {
    res.writeHead(405, { Allow: "GET, HEAD" }).end();
    return;
  }
  let path;
  try {
    path = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  if (path.endsWith("/")) path += "index.html";
  const file = resolve(dir, "." + path);
  const type = types[extname(file)];
  if (!file.startsWith(dir + sep) || !type || !existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" }).end("not found\n");
    return;
  }
  const [body, encoding] = pick(file, String(req.headers["accept-encoding"] || ""));
  const headers = {
    "Content-Type": type, "Content-Length": statSync(body).size, "Cache-Control": "no-cache",
    Vary: "Accept-Encoding", "X-Content-Type-Options": "nosniff",
  };
  if (encoding) headers["Content-Encoding"] = encoding;
  res.writeHead(200, headers);
  if (req.method === "HEAD") res.end();
  else createReadStream(body).pipe(res);
}

const server = cert && key
  ? createHttps({ cert: readFileSync(cert), key: readFileSync(key) }, handle)
  : createHttp(handle);
server.listen(port, host, () => {
  const scheme = cert ? "https" : "http";
  console.log(`serve-web: ${dir} on ${scheme}://${host === "0.0.0.0" ? "<this computer's address>" : host}:${server.address().port}/`);
});
for (const sig of ["SIGINT", "SIGTERM"]) process.on(sig, () => { server.closeAllConnections(); server.close(() => process.exit(0)); });
