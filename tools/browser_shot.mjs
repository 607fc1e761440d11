// The README's picture of the page: the built page in headless Chromium,
// the free firmware's COLORS typed at its prompt, the whole page as a
// desktop browser shows it, written as a small palette PNG.
//   node tools/browser_shot.mjs --web build/web --out docs/browser.png
import { createServer } from 'node:http';
import { existsSync, readFileSync, statSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { extname, join, normalize, resolve } from 'node:path';
import { tmpdir } from 'node:os';
import { spawnSync } from 'node:child_process';
import { Browser } from '../tests/web/cdp.mjs';

const arg = (name, fallback) => {
  const i = process.argv.indexOf('--' + name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
};
const web = resolve(arg('web', 'build/web'));
const out = resolve(arg('out', 'docs/browser.png'));
const width = 1100, height = 640;

if (!existsSync(join(web, 'index.html'))) {
  console.error(`browser_shot: no page in ${web} (make web builds it)`);
  process.exit(1);
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
const server = createServer((req, res) => {
  const file = normalize(join(web, decodeURIComponent(new URL(req.url, 'http://x').pathname)));
  if (!file.startsWith(web) || !existsSync(file) || !statSync(file).isFile()) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
  res.end(readFileSync(file));
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));

const browser = await Browser.launch();
let status = 0;
try {
  await browser.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
  await browser.send('Page.enable');
  await browser.send('Runtime.enable');
  // The test mode steps frames on demand: the same picture on every machine.
  await browser.send('Page.navigate', { url: `http://127.0.0.1:${server.address().port}/index.html?test` });
  await browser.waitFor('window.mo6ready === true');
  const step = (n) => browser.evaluate(`mo6test.step(${n})`);
  await step(60);
  for (const ch of 'colors\n') {
    const key = ch === '\n' ? { code: 'Enter', key: 'Enter', windowsVirtualKeyCode: 13 }
      : { code: 'Key' + ch.toUpperCase(), key: ch, windowsVirtualKeyCode: ch.toUpperCase().charCodeAt(0) };
    await browser.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
    await step(3);
    await browser.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    await step(3);
  }
  await step(60);
  await browser.evaluate('new Promise((r) => requestAnimationFrame(() => setTimeout(r, 100)))');
  const { data } = await browser.send('Page.captureScreenshot', { format: 'png' });
  const work = mkdtempSync(join(tmpdir(), 'mo6box-shot-'));
  const raw = join(work, 'raw.png');
  writeFileSync(raw, Buffer.from(data, 'base64'));
  // A page of few colours: a palette keeps it a fraction of the full-colour size.
  const r = spawnSync('convert', [raw, '-strip', '-dither', 'None', '-colors', '64',
    '-define', 'png:compression-level=9', 'PNG8:' + out], { encoding: 'utf8' });
  rmSync(work, { recursive: true, force: true });
  if (r.status !== 0) throw new Error('convert: ' + (r.error?.message || r.stderr));
  console.log(`browser_shot: ${out} (${statSync(out).size} bytes)`);
} catch (e) {
  console.error('browser_shot: ' + e.message);
  status = 1;
} finally {
  await browser.close();
  server.close();
}
process.exit(status);
