// The emulator in headless Chromium: frames per second unpaced (the page's
// test hook stepping frames back to back) and the page's share of one core
// at the machine's own speed (its main thread's busy time over the wall
// time, from the browser's own metrics), at the free firmware's prompt and
// on the machine benchmark's program as the monitor. Prints one line.
//   node bench/web_bench.mjs WEB_DIR ROM_DIR MACHINE_WORKLOAD [SECONDS]
import { createServer } from 'node:http';
import { readFileSync, existsSync, statSync } from 'node:fs';
import { join, extname, resolve, normalize } from 'node:path';
import { Browser } from '../tests/web/cdp.mjs';

const [webArg, romArg, workloadArg, secondsArg] = process.argv.slice(2);
const web = resolve(webArg), romDir = resolve(romArg), workload = resolve(workloadArg);
const seconds = Number(secondsArg || 20);
if (!existsSync(join(web, 'mo6box.wasm'))) {
  console.log('web: skipped (no page: make web)');
  process.exit(0);
}

let monitor = null;  // the monitor images served in place of the free firmware's
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
const server = createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  let file = normalize(join(web, name.endsWith('/') ? name + 'index.html' : name));
  if (/^\/roms\/[a-z0-9_]+\.bin$/.test(name)) file = monitor && /mon_[01]/.test(name) ? monitor : join(romDir, name.slice(6));
  if (!existsSync(file) || !statSync(file).isFile()) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
  res.end(readFileSync(file));
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const origin = 'http://127.0.0.1:' + server.address().port;
const browser = await Browser.launch();
await browser.send('Page.enable');
await browser.send('Performance.enable');

async function load(query) {
  await browser.send('Page.navigate', { url: origin + '/index.html' + query });
  await browser.waitFor('window.mo6ready === true');
}

async function unpaced() {
  await load('?test');
  await browser.evaluate('mo6test.step(100)');
  const frames = 5000;
  const ms = await browser.evaluate(`(() => { const t = performance.now(); mo6test.step(${frames}); return performance.now() - t; })()`);
  return frames / (ms / 1000);
}

const busy = async () => {
  const { metrics } = await browser.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
};

async function paced() {
  await load('');
  await new Promise((r) => setTimeout(r, 2000));
  const f0 = await browser.evaluate('mo6test.frames()'), b0 = await busy(), t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const f1 = await browser.evaluate('mo6test.frames()'), b1 = await busy(), t1 = Date.now();
  return { percent: (100 * (b1 - b0)) / ((t1 - t0) / 1000), fps: (f1 - f0) / ((t1 - t0) / 1000) };
}

try {
  const prompt = await unpaced(), promptPaced = await paced();
  monitor = workload;
  const program = await unpaced(), programPaced = await paced();
  console.log(`web (headless chromium): unpaced ${prompt.toFixed(0)} frames/s at the prompt, ` +
    `${program.toFixed(0)} on the machine benchmark's program; paced ${promptPaced.percent.toFixed(1)}% ` +
    `of a core at the prompt (${promptPaced.fps.toFixed(1)} frames/s), ${programPaced.percent.toFixed(1)}% ` +
    `on the program (${programPaced.fps.toFixed(1)} frames/s), over ${seconds} s`);
} finally {
  await browser.close();
  server.close();
}
