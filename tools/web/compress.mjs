// Writes the site's pre-compressed copies beside each file (name.gz and name.br), so a server
// sends them as they are instead of compressing 4-7 MB at every request:
//   node tools/web/compress.mjs DIR FILE...
// A copy newer than its file is kept. Only the files named: the site's folder is also a build
// tree. Pictures are better left as they are (already compressed).
import { existsSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const [dir, ...names] = process.argv.slice(2);
if (!dir || names.length === 0) {
  console.error("usage: node tools/web/compress.mjs DIR FILE...");
  process.exit(2);
}
const fresh = (copy, mtime) => existsSync(copy) && statSync(copy).mtimeMs >= mtime;
for (const name of names) {
  const file = join(dir, name);
  const st = statSync(file);
  let data = null;
  const body = () => (data ??= readFileSync(file));
  if (!fresh(file + ".gz", st.mtimeMs)) writeFileSync(file + ".gz", gzipSync(body(), { level: 9 }));
  if (!fresh(file + ".br", st.mtimeMs))
    writeFileSync(file + ".br", brotliCompressSync(body(), {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: body().length },
    }));
}
