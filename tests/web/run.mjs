// The page in a real headless Chromium against the desktop program: each
// case types at the free firmware's prompt with real key events, steps
// frames through the page's test hook, and compares what the page shows,
// plays or says with `mo6box --headless` after the same keys and frames.
//   node tests/web/run.mjs --web DIR --mo6box PROGRAM --roms DIR --media DIR [--only NAME]
import { createServer } from 'node:http';
import { readFileSync, writeFileSync, mkdtempSync, rmSync, existsSync, statSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, extname, resolve, normalize } from 'node:path';
import { Browser } from './cdp.mjs';
import { decodePng } from './png.mjs';

const arg = (name) => { const i = process.argv.indexOf('--' + name); return i > 0 ? process.argv[i + 1] : undefined; };
const web = resolve(arg('web') || 'build/web');
const program = resolve(arg('mo6box') || 'build/mo6box');
const roms = resolve(arg('roms') || 'build/roms');
const media = resolve(arg('media') || 'build/media');
const only = arg('only');
const work = mkdtempSync(join(tmpdir(), 'mo6box-web-'));

// ---- the page's server: its own files on 127.0.0.1, nothing else ----

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
const requests = [];
const server = createServer((req, res) => {
  requests.push(req.url);
  const path = normalize(join(web, decodeURIComponent(new URL(req.url, 'http://x').pathname)));
  const file = path.endsWith('/') ? join(path, 'index.html') : path;
  if (!file.startsWith(web) || !existsSync(file) || !statSync(file).isFile()) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
  res.end(readFileSync(file));
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const origin = 'http://127.0.0.1:' + server.address().port;

// ---- keys: the same key by its place for both ----

function keyOf(ch) {
  if (ch === '\n') return { code: 'Enter', key: 'Enter', vk: 13, name: 'RETURN' };
  if (ch === ' ') return { code: 'Space', key: ' ', vk: 32, name: 'SPACE' };
  if (/[a-z]/.test(ch)) return { code: 'Key' + ch.toUpperCase(), key: ch, vk: ch.toUpperCase().charCodeAt(0), name: ch.toUpperCase() };
  if (/[0-9]/.test(ch)) return { code: 'Digit' + ch, key: ch, vk: ch.charCodeAt(0), name: ch };
  throw new Error('no key for ' + JSON.stringify(ch));
}
const HOLD = 3, GAP = 3;  // frames a key is held, and between keys

// A run as steps that both sides play: frames, typed text, and media.
class Run {
  constructor() { this.frame = 0; this.script = []; this.desktopArgs = []; this.pageSteps = []; }
  frames(n) { this.frame += n; this.pageSteps.push(['step', n]); return this; }
  type(text) {
    for (const ch of text) {
      const k = keyOf(ch);
      this.script.push(`${this.frame} press ${k.name}`, `${this.frame + HOLD} release ${k.name}`);
      this.pageSteps.push(['key', k, 'keyDown'], ['step', HOLD], ['key', k, 'keyUp'], ['step', GAP]);
      this.frame += HOLD + GAP;
    }
    return this;
  }
  // Each key pressed and let go between two frames: the machine must still see it.
  tap(text) {
    for (const ch of text) {
      const k = keyOf(ch);
      this.script.push(`${this.frame} tap ${k.name}`);
      this.pageSteps.push(['key', k, 'keyDown'], ['key', k, 'keyUp'], ['step', HOLD + GAP]);
      this.frame += HOLD + GAP;
    }
    return this;
  }
  // A file given to the page before any frame runs, as the flag gives it to the desktop program.
  page(how, file, flag) {
    this.pageSteps.push([how, file]);
    if (flag) this.desktopArgs.push(flag, file);
    return this;
  }
}

function desktop(run, extra = [], wav = false) {
  const dir = mkdtempSync(join(work, 'run-'));
  const keys = join(dir, 'keys.txt');
  writeFileSync(keys, run.script.join('\n') + '\n');
  const shot = join(dir, 'shot.png');
  const args = ['--headless', '--rom-dir', roms, '--frames', String(run.frame), '--keys', keys,
    '--screenshot', shot, ...run.desktopArgs, ...extra];
  if (wav) args.push('--wav', join(dir, 'sound.wav'));
  const r = spawnSync(program, args, { encoding: 'latin1', timeout: 120000 });
  if (r.status !== 0) throw new Error('mo6box ' + args.join(' ') + ': status ' + r.status + ': ' + r.stderr);
  return { picture: existsSync(shot) ? decodePng(readFileSync(shot)) : null,
    wav: wav ? readFileSync(join(dir, 'sound.wav')) : null, dir };
}

// ---- the page ----

let browser;

async function openPage(query = '') {
  await browser.send('Page.enable');
  await browser.send('Runtime.enable');
  await browser.send('DOM.enable');
  await browser.send('Page.setInterceptFileChooserDialog', { enabled: true });
  await browser.send('Page.navigate', { url: origin + '/index.html?test' + query });
  await browser.waitFor('window.mo6ready === true');
}

async function centre(selector) {
  return browser.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
}

async function click(selector) {
  const { x, y } = await centre(selector);
  for (const type of ['mousePressed', 'mouseReleased']) {
    await browser.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }
}

// Through the toolbar's button and the browser's own file chooser.
async function chooseThrough(button, file) {
  const opened = browser.event('Page.fileChooserOpened');
  await click(button);
  const { backendNodeId } = await opened;
  await browser.send('DOM.setFileInputFiles', { files: [file], backendNodeId });
}

async function drop(file) {
  const { x, y } = await centre('#screen');
  const data = { items: [], files: [file], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await browser.send('Input.dispatchDragEvent', { type, x, y, data });
  }
}

const settle = async () => { await browser.evaluate('new Promise((r) => setTimeout(r, 50))'); };
// The page has dealt with one more file than before.
async function dealtWith(give) {
  const before = await browser.evaluate('mo6test.opened()');
  await give();
  await browser.waitFor('mo6test.opened() > ' + before);
}

async function playOnPage(run) {
  for (const [what, a, b] of run.pageSteps) {
    if (what === 'step') await browser.evaluate(`mo6test.step(${a})`);
    else if (what === 'key') {
      await browser.send('Input.dispatchKeyEvent', { type: b, code: a.code, key: a.key, windowsVirtualKeyCode: a.vk });
    } else if (what === 'tape') await dealtWith(() => chooseThrough('#tape', a));
    else if (what === 'state') await dealtWith(() => chooseThrough('#upload-state', a));
    else if (what === 'drop') await dealtWith(() => drop(a));
  }
  await settle();
}

const pagePicture = () => browser.evaluate('mo6test.pixels()');

// Pixel for pixel: the page's canvas is RGBA, the desktop's PNG RGB.
function samePicture(page, desk) {
  if (!desk) return 'the desktop program wrote no screenshot';
  if (page.width !== desk.width || page.height !== desk.height) {
    return `page ${page.width} x ${page.height}, desktop ${desk.width} x ${desk.height}`;
  }
  let differ = 0, first = null;
  for (let i = 0; i < page.width * page.height; ++i) {
    for (let c = 0; c < 3; ++c) {
      if (page.data[4 * i + c] !== desk.rgb[3 * i + c]) {
        if (!first) first = `first at (${i % page.width}, ${Math.floor(i / page.width)})`;
        ++differ;
        break;
      }
    }
  }
  return differ ? `${differ} pixels differ, ${first}` : null;
}

// Two pictures of the page: null when equal.
function samePagePicture(a, b) {
  return samePicture(a, { width: b.width, height: b.height, rgb: b.data.filter((_, i) => i % 4 !== 3) });
}

function uniform(picture) {
  const d = picture.data;
  for (let i = 4; i < d.length; i += 4) if (d[i] !== d[0] || d[i + 1] !== d[1] || d[i + 2] !== d[2]) return false;
  return true;
}

// ---- the cases ----

const tape = join(media, 'demo.k7');
const cart = join(media, 'demo.m5');
const boot = 60;  // frames before the prompt takes keys

const pictureCases = [
  { name: 'prompt', run: () => new Run().frames(boot) },
  { name: 'help typed', run: () => new Run().frames(boot).type('help\n').frames(40) },
  { name: 'help tapped between two frames', run: () => new Run().frames(boot).tap('help\n').frames(40) },
  { name: 'MODES', run: () => new Run().frames(boot).type('modes\n').frames(30).type(' ').frames(30) },
  // The fifth mode is 80 columns, on the 640 x 480 screen three seconds on.
  { name: 'MODES 80 columns', width: 640, run: () => {
    const r = new Run().frames(boot).type('modes\n');
    for (let k = 0; k < 5; ++k) r.frames(54).type(' ');
    return r.frames(200);
  } },
  { name: 'COLORS', run: () => new Run().frames(boot).type('colors\n').frames(60) },
  { name: 'demo tape through the file input', run: () => new Run().page('tape', tape, '--tape').frames(boot).type('load\n').frames(700) },
  { name: 'demo cartridge dropped on the page', run: () => new Run().page('drop', cart, '--cart').frames(150) },
];

const cases = [];
for (const c of pictureCases) {
  cases.push({ name: c.name, async test() {
    const run = c.run();
    await openPage();
    await playOnPage(run);
    const page = await pagePicture();
    if (uniform(page)) return 'the page shows one colour only';
    if (c.width && page.width !== c.width) return `the page is ${page.width} wide, not ${c.width}`;
    return samePicture(page, desktop(run).picture);
  } });
}

// What went in is told over the picture, as the window tells it, never in
// the canvas.
cases.push({ name: 'messages over the picture', async test() {
  const run = new Run().page('tape', tape, '--tape').frames(boot);
  await openPage();
  await playOnPage(run);
  const size = readFileSync(tape).length;
  const shown = await browser.evaluate('[mo6test.pictureMessage(), !document.getElementById("picture-message").hidden]');
  if (shown[0] !== `tape inserted: demo (${size} bytes)` || !shown[1]) return 'over the picture: ' + JSON.stringify(shown);
  return samePicture(await pagePicture(), desktop(run).picture);
} });

cases.push({ name: 'snapshot saved on the page, loaded by the desktop program', async test() {
  const before = new Run().frames(boot).type('colors\n').frames(20);
  await openPage();
  await playOnPage(before);
  const bytes = await browser.evaluate('mo6test.saveState()');
  if (!bytes.length) return 'no snapshot from the page';
  const file = join(work, 'page.m6s');
  writeFileSync(file, Buffer.from(bytes));
  await browser.evaluate('mo6test.step(50)');
  const page = await pagePicture();
  const after = new Run().frames(50);
  return samePicture(page, desktop(after, ['--load-state', file]).picture);
} });

cases.push({ name: 'snapshot saved by the desktop program, loaded on the page', async test() {
  const before = new Run().frames(boot).type('modes\n').frames(20);
  const file = join(work, 'desktop.m6s');
  desktop(before, ['--save-state', file]);
  const whole = new Run().frames(boot).type('modes\n').frames(20).frames(50);
  await openPage();
  await playOnPage(new Run().page('state', file).frames(50));
  return samePicture(await pagePicture(), desktop(whole).picture);
} });

// A snapshot made over other ROM images loads with the desktop's warning,
// naming the images that differ.
cases.push({ name: 'snapshot of other ROM images', async test() {
  const other = mkdtempSync(join(work, 'roms-'));
  for (const n of ['b128.bin', 'extramon.bin', 'b01.bin', 'prefs.bin', 'mon_0.bin', 'mon_1.bin']) {
    const bytes = readFileSync(join(roms, n));
    if (n === 'prefs.bin') bytes[100] ^= 0xFF;
    writeFileSync(join(other, n), bytes);
  }
  const file = join(work, 'other.m6s');
  const r = spawnSync(program, ['--headless', '--rom-dir', other, '--frames', String(boot), '--save-state', file]);
  if (r.status !== 0) return 'the desktop program saved no snapshot';
  const warned = spawnSync(program, ['--headless', '--rom-dir', roms, '--frames', '1', '--load-state', file], { encoding: 'latin1' });
  const images = (warned.stderr.match(/other ROM images: (.*)/) || [])[1];
  if (!images) return 'the desktop program gave no warning: ' + warned.stderr;
  await openPage();
  await dealtWith(() => chooseThrough('#upload-state', file));
  const shown = (await browser.evaluate('mo6test.messages()')).join('\n');
  return shown.includes('other.m6s: made with other ROM images: ' + images) ? null : 'page: ' + shown;
} });

// A bad file gets the desktop program's reason, on the page.
const badFiles = [
  { name: 'broken.m6s', bytes: Buffer.from('MO6SNAP\nnot a snapshot at all'), flag: '--load-state' },
  { name: 'huge.k7', bytes: Buffer.alloc((16 << 20) + 1), flag: '--tape' },
  { name: 'notes.txt', bytes: Buffer.from('hello'), flag: null },
];
cases.push({ name: 'a bad file\'s message', async test() {
  await openPage();
  const problems = [];
  for (const bad of badFiles) {
    const file = join(work, bad.name);
    writeFileSync(file, bad.bytes);
    await browser.evaluate('document.getElementById("messages").innerHTML = ""');
    await drop(file);
    await browser.waitFor('mo6test.messages().length > 0');
    const shown = (await browser.evaluate('mo6test.messages()')).join('\n');
    const r = spawnSync(program, ['--headless', '--rom-dir', roms, '--frames', '1', ...(bad.flag ? [bad.flag] : []), file], { encoding: 'latin1' });
    // The desktop's line names the file by its path: its reason is what follows.
    const line = r.stderr.split('\n')[0];
    const reason = bad.flag ? line.slice(line.lastIndexOf(': ') + 2) : (line.match(/not a [^:]*/) || [''])[0];
    if (r.status === 0 || !reason) problems.push(`${bad.name}: the desktop program took it`);
    else if (!shown.startsWith(bad.name + ': ') || !shown.includes(reason)) problems.push(`${bad.name}: page "${shown}", desktop "${reason}"`);
  }
  return problems.join('; ') || null;
} });

// F10's console in the page's panel, typed into with real keys: its screen
// is the desktop's for the same keys (--console-log keeps each screen shown).
cases.push({ name: 'debugger panel', async test() {
  const typedKeys = 'ss';
  const run = new Run().frames(boot);
  run.script.push(`${boot} console ${typedKeys}`, `${boot} tap F10`);
  run.frame += 5;
  const log = join(work, 'console.txt');
  desktop(run, ['--console-log', log]);
  const lines = readFileSync(log, 'utf8').split('\n');
  const desk = lines.slice(-26, -1).join('\n');
  await openPage();
  await browser.evaluate('mo6test.step(' + boot + ')');
  const f10 = { code: 'F10', key: 'F10', vk: 121 };
  await browser.send('Input.dispatchKeyEvent', { type: 'keyDown', code: f10.code, key: f10.key, windowsVirtualKeyCode: f10.vk });
  await browser.evaluate('mo6test.step(1)');
  await browser.send('Input.dispatchKeyEvent', { type: 'keyUp', code: f10.code, key: f10.key, windowsVirtualKeyCode: f10.vk });
  await browser.evaluate('mo6test.step(1)');
  await browser.waitFor('!document.getElementById("console").hidden');
  for (const ch of typedKeys) {
    await browser.send('Input.dispatchKeyEvent', { type: 'keyDown', code: 'Key' + ch.toUpperCase(), key: ch, text: ch, windowsVirtualKeyCode: ch.toUpperCase().charCodeAt(0) });
    await browser.send('Input.dispatchKeyEvent', { type: 'keyUp', code: 'Key' + ch.toUpperCase(), key: ch, windowsVirtualKeyCode: ch.toUpperCase().charCodeAt(0) });
  }
  const shown = (await browser.evaluate('document.getElementById("console").textContent'))
    .split('\n').slice(0, 25).map((l) => l.replace(/[ \u00a0]+$/, '')).join('\n');
  if (shown !== desk) return `panel:\n${shown}\ndesktop:\n${desk}`;
  // q leaves the console: the panel goes and the machine runs again.
  await browser.send('Input.dispatchKeyEvent', { type: 'keyDown', code: 'KeyQ', key: 'q', text: 'q', windowsVirtualKeyCode: 81 });
  await browser.waitFor('document.getElementById("console").hidden');
  const before = await browser.evaluate('mo6test.frames()');
  await browser.evaluate('mo6test.step(5)');
  return (await browser.evaluate('mo6test.frames()')) === before + 5 ? null : 'no frame ran after the console';
} });

// A point set in the panel stops the running machine: the panel opens at the
// end of that frame with the point's stop.
cases.push({ name: 'debugger breakpoint', async test() {
  await openPage();
  await browser.evaluate('mo6test.step(' + boot + ')');
  await click('#debugger');
  await browser.waitFor('!document.getElementById("console").hidden');
  const typeText = async (text) => {
    for (const ch of text) {
      const k = ch === '\r' ? { code: 'Enter', key: 'Enter', vk: 13 } : { code: '', key: ch, vk: ch.toUpperCase().charCodeAt(0), text: ch };
      await browser.send('Input.dispatchKeyEvent', { type: 'keyDown', code: k.code, key: k.key, windowsVirtualKeyCode: k.vk, text: k.text });
    }
  };
  await typeText('kx F645\r\r');
  const panel = () => browser.evaluate('document.getElementById("console").textContent');
  if (!(await panel()).includes('k : points')) return 'the console is not back at its main screen: ' + (await panel()).slice(0, 400);
  await typeText('q');
  await browser.waitFor('document.getElementById("console").hidden');
  await browser.evaluate('mo6test.step(20)');
  if (await browser.evaluate('document.getElementById("console").hidden')) return 'the point did not stop the machine';
  const shown = await panel();
  return shown.includes('(point 1)') ? null : 'the panel does not tell the stop: ' + shown.slice(0, 800);
} });

cases.push({ name: 'DAC sound blocks against --wav', async test() {
  const run = new Run().frames(boot).type('dac\n').frames(150);
  await openPage();
  await playOnPage(run);
  const page = await browser.evaluate('mo6test.sound()');
  const wav = desktop(run, [], true).wav.subarray(44);
  if (page.length !== wav.length) return `page ${page.length} samples, desktop ${wav.length}`;
  const first = page.findIndex((v, i) => v !== wav[i]);
  if (first >= 0) return `sample ${first} differs: page ${page[first]}, desktop ${wav[first]}`;
  // A sweep: the converter's levels move over the run.
  const tail = page.slice(-100 * 200);
  if (Math.max(...tail) - Math.min(...tail) < 8) return 'no sweep in the sound';
  return null;
} });

cases.push({ name: 'gamepad on the joystick lines', async test() {
  // A stubbed pad pushed right gives the game port the keypad's right.
  await openPage();
  await browser.evaluate(`(() => { window.stubPad = null;
    navigator.getGamepads = () => [window.stubPad, null]; })()`);
  await browser.evaluate('mo6test.step(' + boot + ')');
  const read = () => browser.evaluate('mo6test.joystick()');
  const idle = await read();
  await browser.evaluate(`window.stubPad = { connected: true, axes: [1, 0, 0, 0],
    buttons: Array.from({ length: 16 }, () => ({ pressed: false })) }; mo6test.step(2)`);
  const pad = await read();
  await browser.evaluate('window.stubPad = null; mo6test.step(2)');
  const k = { code: 'Numpad3', key: '3', vk: 99 };  // joystick 0's right
  await browser.send('Input.dispatchKeyEvent', { type: 'keyDown', code: k.code, key: k.key, windowsVirtualKeyCode: k.vk, location: 3 });
  await browser.evaluate('mo6test.step(2)');
  const keypad = await read();
  if (pad === idle) return `the pad changed nothing (${idle})`;
  return pad === keypad ? null : `lines: pad ${pad.toString(16)}, keypad 3 ${keypad.toString(16)}, idle ${idle.toString(16)}`;
} });

cases.push({ name: 'no request beyond the page\'s own files', async test() {
  const foreign = [];
  browser.on('Network.requestWillBeSent', (p) => { if (!p.request.url.startsWith(origin)) foreign.push(p.request.url); });
  await browser.send('Network.enable');
  await openPage();
  await browser.evaluate('mo6test.step(100)');
  await settle();
  await browser.send('Network.disable');
  return foreign.length ? 'requests to ' + foreign.join(', ') : null;
} });

async function press(k, type) {
  await browser.send('Input.dispatchKeyEvent', { type, code: k.code, key: k.key, windowsVirtualKeyCode: k.vk });
}
async function tapKey(k) { await press(k, 'keyDown'); await browser.evaluate('mo6test.step(2)'); await press(k, 'keyUp'); await browser.evaluate('mo6test.step(2)'); }
const F7 = { code: 'F7', key: 'F7', vk: 118 }, F8 = { code: 'F8', key: 'F8', vk: 119 };
const ESC = { code: 'Escape', key: 'Escape', vk: 27 };

// F7 keeps the machine in the browser's storage; after a reload F8 brings it back.
cases.push({ name: 'quick save kept across a reload', async test() {
  await openPage();
  await playOnPage(new Run().frames(boot).type('colors\n').frames(20));
  await tapKey(F7);
  await browser.waitFor('mo6test.pictureMessage().includes("saved")');
  await browser.waitFor('mo6test.stored()');
  const saved = await pagePicture();
  await openPage();
  await browser.evaluate('mo6test.step(' + boot + ')');
  if (!samePagePicture(await pagePicture(), saved)) return 'a fresh boot already showed the saved picture';
  await tapKey(F8);
  // The picture of the loaded state shows from the next frame.
  await browser.evaluate('mo6test.step(1)');
  const back = samePagePicture(await pagePicture(), saved);
  return back ? 'after F8: ' + back : null;
} });

// Escape and F9 open the window's menus over the picture, as HTML, in the
// window's French or English by the browser's language; their letters work
// as in the window.
const menuCases = [
  { lang: 'fr', items: ['K7...', 'Mémo 5...'], options: 'o', fast: ['a donf...', 'd'] },
  { lang: 'en', items: ['Tapes (K7)...', 'Memo5 cartridge...'], options: 'o', fast: ['Fast...', 'f'] },
];
for (const m of menuCases) {
  cases.push({ name: 'menus by their keys (' + m.lang + ')', async test() {
    await openPage('&lang=' + m.lang);
    await browser.evaluate('mo6test.step(' + boot + ')');
    const before = await pagePicture();
    await tapKey(ESC);
    await browser.waitFor('!document.getElementById("menu").hidden');
    const texts = () => browser.evaluate('Array.from(document.querySelectorAll("#menu button")).map((b) => b.textContent)');
    const items = await texts();
    if (!m.items.every((t) => items.includes(t))) return 'main menu: ' + items.join(', ');
    if (samePagePicture(await pagePicture(), before)) return 'the menu was drawn into the canvas';
    const letter = (ch) => ({ code: 'Key' + ch.toUpperCase(), key: ch, vk: ch.toUpperCase().charCodeAt(0) });
    await press(letter(m.options), 'keyDown');
    const options = await texts();
    if (!options.includes(m.fast[0])) return 'options menu: ' + options.join(', ');
    await press(letter(m.fast[1]), 'keyDown');
    await browser.waitFor('document.getElementById("menu").hidden');
    if (!(await browser.evaluate('document.title')).includes('as fast as possible')) return m.fast[0] + ' did not take';
    return (await browser.evaluate('document.getElementById("speed").textContent')) === m.fast[0] ? null : 'the toolbar does not show it';
  } });
}

// The options menu's fast tape loading and volume: "K7 normale" by its key
// turns fast loading off, the slider sets the volume, and what the page
// plays follows it (the mixer's rest silent, its levels through the gain).
cases.push({ name: 'fast tape and volume in the options menu', async test() {
  await openPage('&lang=fr');
  await browser.evaluate('mo6test.step(' + boot + ')');
  const letter = (ch) => ({ code: 'Key' + ch.toUpperCase(), key: ch, vk: ch.toUpperCase().charCodeAt(0) });
  const openOptions = async () => {
    await tapKey(ESC);
    await browser.waitFor('!document.getElementById("menu").hidden');
    await press(letter('o'), 'keyDown');
  };
  await openOptions();
  const texts = await browser.evaluate('Array.from(document.querySelectorAll("#menu button")).map((b) => b.textContent)');
  if (!texts.includes('K7 rapide') || !texts.includes('K7 normale')) return 'options menu: ' + texts.join(', ');
  if (await browser.evaluate('mo6test.fastTape()') !== 1) return 'fast tape loading is not on by default';
  let levels = await browser.evaluate('mo6test.levels()');
  if (levels[45] !== 128 || levels[15] !== 8 || levels[93] !== 255) return 'levels at 100: ' + [levels[45], levels[15], levels[93]];
  await press(letter('n'), 'keyDown');
  await browser.waitFor('document.getElementById("menu").hidden');
  if (await browser.evaluate('mo6test.fastTape()') !== 0) return 'K7 normale did not take';
  await openOptions();
  await browser.evaluate('(() => { const s = document.querySelector("#menu input[type=range]"); s.value = 50; s.oninput(); })()');
  if (await browser.evaluate('mo6test.volume()') !== 50) return 'the slider did not set the volume';
  levels = await browser.evaluate('mo6test.levels()');
  return levels[45] === 128 && levels[15] === 68 ? null : 'levels at 50: ' + [levels[45], levels[15]];
} });

// The six images kept in the browser's storage boot the next visit; a set
// with one missing is refused with its name, and nothing is kept.
cases.push({ name: 'ROM images kept in the browser', async test() {
  const names = ['b128.bin', 'extramon.bin', 'b01.bin', 'prefs.bin', 'mon_0.bin', 'mon_1.bin'];
  const chooseRoms = async (files) => {
    const opened = browser.event('Page.fileChooserOpened');
    await click('#roms');
    const { backendNodeId } = await opened;
    await browser.send('DOM.setFileInputFiles', { files, backendNodeId });
  };
  await openPage();
  if (await browser.evaluate('window.mo6roms') !== 'free firmware') return 'a fresh browser did not boot the free firmware';
  await chooseRoms(names.slice(0, 5).map((n) => join(roms, n)));
  await browser.waitFor('mo6test.messages().length > 0');
  const refused = (await browser.evaluate('mo6test.messages()')).join('\n');
  if (!refused.includes('mon_1.bin: missing')) return 'five images: ' + refused;
  const short = mkdtempSync(join(work, 'short-'));
  writeFileSync(join(short, 'prefs.bin'), Buffer.alloc(100));
  await browser.evaluate('document.getElementById("messages").innerHTML = ""');
  await chooseRoms(names.map((n) => (n === 'prefs.bin' ? join(short, n) : join(roms, n))));
  await browser.waitFor('mo6test.messages().length > 0');
  const wrong = (await browser.evaluate('mo6test.messages()')).join('\n');
  if (!wrong.includes('prefs.bin: 100 bytes, 12288 expected')) return 'a short image: ' + wrong;
  const reloaded = browser.event('Page.loadEventFired', 20000);
  await chooseRoms(names.map((n) => join(roms, n)));
  await reloaded;
  await browser.waitFor('window.mo6ready === true');
  const booted = await browser.evaluate('window.mo6roms');
  await browser.evaluate('mo6test.step(' + boot + ')');
  const picture = await pagePicture();
  // Back to the free firmware for the cases after this one.
  const forgot = browser.event('Page.loadEventFired', 20000);
  await click('#free-firmware');
  await forgot;
  await browser.waitFor('window.mo6ready === true');
  if (booted !== 'kept') return 'the kept images did not boot: ' + booted;
  if (await browser.evaluate('window.mo6roms') !== 'free firmware') return 'the kept images were not forgotten';
  return samePicture(picture, desktop(new Run().frames(boot)).picture);
} });

// The service worker keeps the page's files: a reload with the server
// stopped still boots.
cases.push({ name: 'reload with the server stopped', async test() {
  await browser.send('Page.navigate', { url: origin + '/index.html' });
  await browser.waitFor('window.mo6ready === true');
  await browser.waitFor('navigator.serviceWorker.ready.then((r) => !!r.active && !!navigator.serviceWorker.controller)');
  const port = server.address().port;
  await new Promise((r) => { server.close(r); server.closeAllConnections(); });
  try {
    const loaded = browser.event('Page.loadEventFired', 20000);
    await browser.send('Page.reload', { ignoreCache: false });
    await loaded;
    await browser.waitFor('window.mo6ready === true');
    await browser.waitFor('mo6test.frames() > 10');
  } finally {
    await new Promise((r) => server.listen(port, '127.0.0.1', r));
  }
  return null;
} });

// ---- run them ----

let passed = 0, failed = 0;
try {
  browser = await Browser.launch();
  for (const c of cases) {
    if (only && !c.name.includes(only)) continue;
    const start = Date.now();
    let problem;
    try { problem = await c.test(); } catch (e) { problem = e.stack || String(e); }
    const time = ((Date.now() - start) / 1000).toFixed(1) + ' s';
    if (problem) { ++failed; console.log(`FAIL ${c.name} (${time}): ${problem}`); }
    else { ++passed; console.log(`ok   ${c.name} (${time})`); }
  }
} finally {
  if (browser) await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
