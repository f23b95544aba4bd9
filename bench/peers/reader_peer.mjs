// The npm reader's side of bench/peers: decodes a movie file with swf-parser over and over and
// prints "MB/s BYTES", measured as peers_reader measures ours (decoding only, the median of seven
// rounds of at least 0.3 s, 10^6 bytes per megabyte).
//
//     node reader_peer.mjs PACKAGES_DIR FILE
//
// PACKAGES_DIR is where setup.sh installed the package (it holds node_modules/).
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [packages, path] = process.argv.slice(2);
const entry = join(packages, "node_modules", "swf-parser", "lib", "index.mjs");
const { parseSwf } = await import(pathToFileURL(entry).href);
const file = new Uint8Array(readFileSync(path));

let sink = 0;
const rates = [];
for (let round = 0; round < 7; round++) {
  let decoded = 0;
  const start = performance.now();
  let seconds = 0;
  while (seconds < 0.3) {
    const movie = parseSwf(file);
    sink += movie.tags.length;
    decoded += file.length;
    seconds = (performance.now() - start) / 1000;
  }
  rates.push(decoded / seconds / 1e6);
}
rates.sort((a, b) => a - b);
if (sink === 0) throw new Error("no tags decoded");
console.log(`${rates[3].toFixed(1)} ${file.length}`);
