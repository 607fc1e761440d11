// The page around the emulator: canvas, keys, sound, gamepads, files, the
// toolbar and the debugger's panel. It asks for nothing but its own files.
'use strict';

// KeyboardEvent.code to the PC set-1 code the window's table gives the same
// key (0x80 + code for an E0-prefixed key): the key's place, not its letter.
const PC_CODES = (() => {
  const t = { Escape: 0x01, Minus: 0x0C, Equal: 0x0D, Backspace: 0x0E, Tab: 0x0F,
    BracketLeft: 0x1A, BracketRight: 0x1B, Enter: 0x1C, ControlLeft: 0x1D, Semicolon: 0x27,
    Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2A, Backslash: 0x2B, Comma: 0x33, Period: 0x34,
    Slash: 0x35, ShiftRight: 0x36, NumpadMultiply: 0x37, AltLeft: 0x38, Space: 0x39,
    CapsLock: 0x3A, NumLock: 0x45, ScrollLock: 0x46, Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49,
    NumpadSubtract: 0x4A, Numpad4: 0x4B, Numpad5: 0x4C, Numpad6: 0x4D, NumpadAdd: 0x4E,
    Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51, Numpad0: 0x52, NumpadDecimal: 0x53,
    IntlBackslash: 0x56, F11: 0x57, F12: 0x58, NumpadEqual: 0x59, IntlRo: 0x73, IntlYen: 0x7D,
    NumpadEnter: 0x9C, ControlRight: 0x9D, NumpadDivide: 0xB5, PrintScreen: 0xB7, AltRight: 0xB8,
    Pause: 0xC5, Home: 0xC7, ArrowUp: 0xC8, PageUp: 0xC9, ArrowLeft: 0xCB, ArrowRight: 0xCD,
    End: 0xCF, ArrowDown: 0xD0, PageDown: 0xD1, Insert: 0xD2, Delete: 0xD3, MetaLeft: 0xDB,
    MetaRight: 0xDC, ContextMenu: 0xDD };
  'QWERTYUIOP'.split('').forEach((c, i) => { t['Key' + c] = 0x10 + i; });
  'ASDFGHJKL'.split('').forEach((c, i) => { t['Key' + c] = 0x1E + i; });
  'ZXCVBNM'.split('').forEach((c, i) => { t['Key' + c] = 0x2C + i; });
  for (let i = 1; i <= 9; ++i) t['Digit' + i] = 0x01 + i;
  t.Digit0 = 0x0B;
  for (let i = 1; i <= 10; ++i) t['F' + i] = 0x3A + i;
  return t;
})();

// Code page 437 as the debugger's console draws it.
const CP437 = '\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼' +
  ' !"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂' +
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
  'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
const CGA = ['#000', '#00a', '#0a0', '#0aa', '#a00', '#a0a', '#a50', '#aaa',
  '#555', '#55f', '#5f5', '#5ff', '#f55', '#f5f', '#ff5', '#fff'];

const FRAME_MS = 20;              // the machine's 50 Hz
const SOUND_RATE = 10000;
const SOUND_LEAD_S = 0.06;        // how far ahead of the output our blocks are queued
const MAX_FILE_BYTES = 64 << 20;  // the largest snapshot the loader takes; tapes are smaller
const ROM_NAMES = ['b128.bin', 'extramon.bin', 'b01.bin', 'prefs.bin', 'mon_0.bin', 'mon_1.bin'];
const USER_DIR = '/home/web_user/.local';
const USER_ROMS = USER_DIR + '/share/mo6box/roms';
const FREE_ROMS = '/mo6box/roms';
const testing = new URLSearchParams(location.search).has('test');

const $ = (id) => document.getElementById(id);
const canvas = $('screen');
const context2d = canvas.getContext('2d');
let M = null;               // the emulator's module
let running = false;        // frames run by the display's clock
let audio = null;           // { context, next } once a gesture started it
let soundBuffer = 0;        // room for the queued blocks in the module's memory
let levelBuffer = 0;        // the output level of each mixed sample (gain and volume)
const testSound = [];       // every block, while a test reads them
let opened = 0;             // files the user gave that were dealt with
let pictureMessage = '';
let drawn = false;          // the canvas holds the last converted picture

function say(text, error = false) {
  const box = $('messages');
  const line = document.createElement('div');
  line.textContent = text;
  if (error) line.className = 'error';
  box.appendChild(line);
  setTimeout(() => line.remove(), error ? 8000 : 4000);
}

function call(name, ...args) { return M['_' + name](...args); }
function withString(text, f) {
  const bytes = M.lengthBytesUTF8 ? M.lengthBytesUTF8(text) + 1 : text.length * 4 + 1;
  const at = M._malloc(bytes);
  M.stringToUTF8(text, at, bytes);
  try { return f(at); } finally { M._free(at); }
}
const str = (at) => M.UTF8ToString(at);

// ---- picture ----

function fitCanvas() {
  const stage = $('stage');
  const w = canvas.width, h = canvas.height;
  const full = document.fullscreenElement === $('frame');
  const room = full ? [screen.width, screen.height] : [stage.clientWidth, stage.clientHeight];
  // A border of a tenth of the picture around it, at a whole scale.
  const scale = Math.max(1, Math.floor(Math.min(room[0] / (w * 1.1), room[1] / (h * 1.1))));
  canvas.style.width = w * scale + 'px';
  canvas.style.height = h * scale + 'px';
  $('frame').style.padding = full ? '0' : Math.round(h * scale * 0.05) + 'px ' + Math.round(w * scale * 0.05) + 'px';
}

function draw() {
  const at = call('mo6_picture');
  const w = call('mo6_picture_width'), h = call('mo6_picture_height');
  if (canvas.width !== w || canvas.height !== h) {
    // A canvas resized is cleared: the picture is put back whatever changed.
    canvas.width = w;
    canvas.height = h;
    drawn = false;
    fitCanvas();
  }
  if (call('mo6_picture_fresh') || !drawn) {
    const pixels = new Uint8ClampedArray(M.HEAPU8.buffer, at, w * h * 4);
    context2d.putImageData(new ImageData(new Uint8ClampedArray(pixels), w, h), 0, 0);
    drawn = true;
  }
  if (call('mo6_debugger_open') && $('console').hidden) showConsole();
  const message = str(call('mo6_picture_message'));
  if (message !== pictureMessage) {
    pictureMessage = message;
    $('picture-message').textContent = message;
    $('picture-message').hidden = !message;
    // A quick save by its key (F7) goes to the browser's storage at once.
    if (message.startsWith('state saved')) syncStorage(false);
  }
  const rgb = call('mo6_border_rgb') >>> 0;
  $('frame').style.background = 'rgb(' + (rgb & 255) + ',' + ((rgb >> 8) & 255) + ',' + ((rgb >> 16) & 255) + ')';
}

// ---- sound ----

function startAudio() {
  if (audio || testing) return;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  const context = new Context({ latencyHint: 'interactive' });
  audio = { context, next: 0 };
  context.resume().then(() => {
    // What the browser says it adds, and our own lead over the output.
    const ms = (s) => (s === undefined ? '?' : (1000 * s).toFixed(1));
    window.mo6latency = { base: context.baseLatency, output: context.outputLatency, lead: SOUND_LEAD_S };
    $('latency').textContent = `sound: ${context.sampleRate} Hz, base latency ${ms(context.baseLatency)} ms, ` +
      `output latency ${ms(context.outputLatency)} ms, our buffer ${ms(SOUND_LEAD_S)} ms`;
  });
}

function takeSound() {
  const n = call('mo6_take_sound', soundBuffer);
  if (n === 0) return;
  const bytes = M.HEAPU8.slice(soundBuffer, soundBuffer + n * 200);
  if (testing) { testSound.push(...bytes); return; }
  if (!audio || audio.context.state !== 'running' || !call('mo6_sound_on')) return;
  // Frames run back to back (warp, a tape read fast) are dropped, not piled
  // up behind the output.
  if (!call('mo6_frames_paced')) return;
  call('mo6_output_levels', levelBuffer);
  const level = M.HEAPU8.subarray(levelBuffer, levelBuffer + 256);
  const buffer = audio.context.createBuffer(1, bytes.length, SOUND_RATE);
  const data = buffer.getChannelData(0);
  for (let i = 0; i < bytes.length; ++i) data[i] = (level[bytes[i]] - 128) / 128;
  const source = audio.context.createBufferSource();
  source.buffer = buffer;
  source.connect(audio.context.destination);
  const now = audio.context.currentTime;
  // Late blocks start a new lead rather than pile up behind the output.
  if (audio.next < now || audio.next > now + 4 * SOUND_LEAD_S) audio.next = now + SOUND_LEAD_S;
  source.start(audio.next);
  audio.next += buffer.duration;
}

// ---- frames ----

let lastTime = 0, owed = 0;
function frameLoop(time) {
  requestAnimationFrame(frameLoop);
  if (!running || call('mo6_debugger_open')) { lastTime = time; return; }
  pollGamepads();
  if (!call('mo6_frames_paced')) {
    // As fast as possible: frames for most of the display's frame.
    const until = performance.now() + 12;
    while (performance.now() < until) { call('mo6_run_frames', 10); takeSound(); }
  } else {
    owed += Math.min(time - lastTime, 10 * FRAME_MS);
    const n = Math.floor(owed / FRAME_MS);
    owed -= n * FRAME_MS;
    if (n > 0) call('mo6_run_frames', n);
  }
  lastTime = time;
  takeSound();
  draw();
}

// ---- keys ----

function pcCode(event) { return PC_CODES[event.code] || 0; }

function isFullscreenKey(e) { return e.code === 'F11' || (e.altKey && e.code === 'Enter'); }

function onKey(e, down) {
  if (!M) return;
  if (!$('console').hidden) { if (down) consoleKey(e); return; }
  if (!$('menu').hidden) { if (down) menuKey(e); return; }
  if (e.target instanceof HTMLButtonElement && (e.code === 'Enter' || e.code === 'Space')) return;
  startAudio();
  if (isFullscreenKey(e)) {
    e.preventDefault();
    if (down && !e.repeat) toggleFullscreen();
    return;
  }
  const code = pcCode(e);
  if (!code) return;
  e.preventDefault();
  if (e.repeat) return;
  call('mo6_key', code, down ? 1 : 0);
}

window.addEventListener('keydown', (e) => onKey(e, true));
window.addEventListener('keyup', (e) => onKey(e, false));
// Keys held when the page loses the focus are never seen to go up.
window.addEventListener('blur', () => { if (M) call('mo6_release_keys'); });

// ---- gamepads ----

function pollGamepads() {
  const pads = navigator.getGamepads ? navigator.getGamepads() : [];
  for (let i = 0; i < 2; ++i) {
    const p = pads[i];
    if (!p || !p.connected) { call('mo6_gamepad', i, 0, 0, 0, 0, 0, 0, 0, 0); continue; }
    const axis = (n) => Math.round(Math.max(-1, Math.min(1, p.axes[n] || 0)) * 128);
    const held = (n) => (p.buttons[n] && p.buttons[n].pressed ? 1 : 0);
    let buttons = 0;
    p.buttons.forEach((b, n) => { if (n < 32 && b.pressed) buttons |= 1 << n; });
    call('mo6_gamepad', i, 1, axis(0), axis(1), axis(2), axis(3),
      (held(15) - held(14)) * 128, (held(13) - held(12)) * 128, buttons >>> 0);
  }
}

// ---- files ----

function writeFile(path, bytes) {
  const dir = path.slice(0, path.lastIndexOf('/'));
  M.FS.mkdirTree(dir);
  M.FS.writeFile(path, bytes);
}

// A tape, cartridge or snapshot the user gave: one message whatever happens.
async function openFile(file) {
  if (file.size > MAX_FILE_BYTES) {
    say(file.name + ': too large (' + file.size + ' bytes)', true);
    return false;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  const path = '/tmp/media/' + file.name.replace(/[\/\0]/g, '_');
  writeFile(path, bytes);
  const failed = withString(path, (p) => withString(file.name, (n) => call('mo6_open', p, n)));
  M.FS.unlink(path);
  const message = str(call('mo6_message'));
  if (message) say(message, true);
  ++opened;
  draw();
  return !failed;
}

function chooseFile(input) {
  return new Promise((resolve) => {
    input.value = '';
    input.onchange = () => resolve(input.files);
    input.click();
  });
}

async function openChosen(input) {
  const files = await chooseFile(input);
  for (const f of files) await openFile(f);
}

document.addEventListener('dragover', (e) => e.preventDefault());
document.addEventListener('drop', async (e) => {
  e.preventDefault();
  for (const f of e.dataTransfer.files) await openFile(f);
});

let syncing = 0;  // writes to the browser's storage under way
function syncStorage(load) {
  ++syncing;
  return new Promise((resolve) => M.FS.syncfs(load, (error) => {
    if (error) say('The browser\'s storage could not be ' + (load ? 'read' : 'written'), true);
    --syncing;
    resolve();
  }));
}

// The six images, checked as the desktop program checks them before they are
// kept: every missing or wrong-sized one is named.
async function takeRomImages() {
  const files = Array.from(await chooseFile($('rom-files')));
  const staging = '/tmp/roms-new';
  try { for (const n of M.FS.readdir(staging)) if (n[0] !== '.') M.FS.unlink(staging + '/' + n); } catch (e) { /* none yet */ }
  M.FS.mkdirTree(staging);
  const huge = [];
  for (const f of files) {
    if (!ROM_NAMES.includes(f.name)) continue;
    // No image comes near a megabyte: its size is told without reading it.
    if (f.size > (1 << 20)) huge.push(f.name);
    else writeFile(staging + '/' + f.name, new Uint8Array(await f.arrayBuffer()));
  }
  const others = files.filter((f) => !ROM_NAMES.includes(f.name)).map((f) => f.name + ': not one of the six images');
  let problems = withString(staging, (d) => str(call('mo6_check_rom_dir', d)));
  for (const name of huge) problems = problems.replace(name + ': missing', name + ': over a megabyte');
  if (problems && others.length) problems += others.join('\n');
  if (problems) {
    say('ROM images not kept:\n' + problems.trim(), true);
    return;
  }
  M.FS.mkdirTree(USER_ROMS);
  for (const n of ROM_NAMES) M.FS.writeFile(USER_ROMS + '/' + n, M.FS.readFile(staging + '/' + n));
  await syncStorage(false);
  say('ROM images kept in this browser: starting on them');
  setTimeout(() => location.reload(), 800);
}

async function forgetRomImages() {
  try { for (const n of ROM_NAMES) M.FS.unlink(USER_ROMS + '/' + n); } catch (e) { /* already gone */ }
  await syncStorage(false);
  location.reload();
}

function download(name, blob) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

function saveStateBytes() {
  const path = '/tmp/state.m6s';
  if (withString(path, (p) => call('mo6_save_state', p))) {
    say(str(call('mo6_message')), true);
    return null;
  }
  const bytes = M.FS.readFile(path);
  M.FS.unlink(path);
  return bytes;
}

// ---- menus: the window's menus, as HTML ----

// The window's wording in both its languages, with each entry's shortcut:
// French under a French browser or ?lang=fr, English otherwise (the window
// chooses by the locale, where C counts as French; a browser always has a
// language).
const LANGUAGE = (() => {
  const asked = new URLSearchParams(location.search).get('lang');
  if (asked === 'fr' || asked === 'en') return asked;
  return (navigator.language || '').toLowerCase().startsWith('fr') ? 'fr' : 'en';
})();
const T = {
  fr: { mainTitle: 'Émulateur de l\'ordinateur MO6', disks: ['Disquettes...', 'd'], tapes: ['K7...', 'k'],
    cart: ['Mémo 5...', 'm'], options: ['Options & RESET...', 'o'], back: 'RETOUR',
    optionsTitle: 'Menu des comm/options avancées', soft: ['Réinitialiser le MO6', 'r'], hard: ['RESET hard', 'h'],
    exact: ['Vitesse exacte', 'e'], fast: ['a donf...', 'd'], sound: ['son', 's'], silent: ['pas de son', 'p'],
    fastTape: ['K7 rapide', 'k'], normalTape: ['K7 normale', 'n'], volume: 'Volume',
    tapeTitle: 'Gestion des cassettes', play: ['Mettre une K7 en lecture', 'l'],
    rewind: ['Rembobiner la K7 en lecture', 'r'], record: ['Mettre une K7 en enregistrement', 'e'] },
  en: { mainTitle: 'Emulator of the MO6 computer', disks: ['Disks...', 'd'], tapes: ['Tapes (K7)...', 't'],
    cart: ['Memo5 cartridge...', 'm'], options: ['Options & reset...', 'o'], back: 'Back',
    optionsTitle: 'Advanced commands and options', soft: ['Reset the MO6', 'r'], hard: ['Hard reset', 'h'],
    exact: ['Exact speed', 'e'], fast: ['Fast...', 'f'], sound: ['Sound', 's'], silent: ['No sound', 'n'],
    fastTape: ['Fast tape', 'a'], normalTape: ['Normal tape', 't'], volume: 'Volume',
    tapeTitle: 'Tapes', play: ['Play a tape', 'p'], rewind: ['Rewind the tape', 'r'],
    record: ['Put a tape in to record', 'c'] },
}[LANGUAGE];

const item = ([text, key], run, on) => [text, key, run, on];
const MENUS = {
  main: { title: T.mainTitle, items: [
    item(T.disks, null),
    item(T.tapes, () => showMenu('tape')),
    item(T.cart, () => openChosen($('cart-file'))),
    item(T.options, () => showMenu('options')),
    [T.back, null, () => {}]] },
  tape: { title: T.tapeTitle, items: [
    item(T.play, () => openChosen($('tape-file'))),
    item(T.rewind, () => action('rewind-tape')),
    item(T.record, null),
    [T.back, null, () => {}]] },
  options: { title: T.optionsTitle, items: [
    item(T.soft, () => action('soft-reset')),
    item(T.hard, () => action('hard-reset')),
    item(T.exact, () => { if (!call('mo6_paced')) action('warp'); }, () => call('mo6_paced')),
    item(T.fast, () => { if (call('mo6_paced')) action('warp'); }, () => !call('mo6_paced')),
    item(T.sound, () => { if (!call('mo6_sound_on')) action('sound'); }, () => call('mo6_sound_on')),
    item(T.silent, () => { if (call('mo6_sound_on')) action('sound'); }, () => !call('mo6_sound_on')),
    item(T.fastTape, () => { if (!call('mo6_fast_tape')) action('fast-tape'); }, () => call('mo6_fast_tape')),
    item(T.normalTape, () => { if (call('mo6_fast_tape')) action('fast-tape'); }, () => !call('mo6_fast_tape')),
    [T.back, null, () => {}]], volume: true },
};
let menuShown = null;

function showMenu(which) {
  const menu = MENUS[which];
  const box = $('menu');
  box.innerHTML = '';
  const title = document.createElement('div');
  title.className = 'title';
  title.textContent = menu.title;
  box.appendChild(title);
  for (const [text, key, run, on] of menu.items) {
    const b = document.createElement('button');
    b.textContent = text;
    b.disabled = !run;
    if (on && on()) b.className = 'on';
    b.onclick = () => { closeMenu(); run(); };
    box.appendChild(b);
  }
  if (menu.volume) {
    // The loudness of what the page plays, in steps of 5 as in the window.
    const label = document.createElement('label');
    label.textContent = T.volume + ' ';
    const slider = document.createElement('input');
    Object.assign(slider, { type: 'range', min: 0, max: 100, step: 5, value: call('mo6_volume') });
    slider.oninput = () => call('mo6_set_volume', Number(slider.value));
    label.appendChild(slider);
    box.appendChild(label);
  }
  box.hidden = false;
  menuShown = menu;
  (box.querySelector('button:not([disabled])') || box).focus();
}

function closeMenu() { $('menu').hidden = true; menuShown = null; canvas.focus(); }

function menuKey(e) {
  e.preventDefault();
  if (e.code === 'Escape') { closeMenu(); return; }
  const item = menuShown.items.find(([, key, run]) => run && key && e.key.toLowerCase() === key);
  if (item) { closeMenu(); item[2](); }
}

// ---- the debugger's panel ----

function showConsole() {
  const cells = new Uint8Array(M.HEAPU8.buffer, call('mo6_debugger_cells'), 80 * 25 * 2);
  const pre = $('console');
  pre.innerHTML = '';
  for (let row = 0; row < 25; ++row) {
    let run = '', attr = -1;
    const flush = () => {
      if (!run) return;
      const span = document.createElement('span');
      span.style.color = CGA[attr & 15];
      span.style.background = CGA[(attr >> 4) & 7];
      span.textContent = run;
      pre.appendChild(span);
      run = '';
    };
    for (let col = 0; col < 80; ++col) {
      const i = 2 * (row * 80 + col);
      if (cells[i + 1] !== attr) { flush(); attr = cells[i + 1]; }
      run += cells[i] ? CP437[cells[i]] : ' ';
    }
    flush();
    pre.appendChild(document.createTextNode('\n'));
  }
  pre.hidden = false;
  pre.focus();
}

function consoleKey(e) {
  let ascii = 0;
  if (e.key === 'Enter') ascii = 13;
  else if (e.key === 'Escape') ascii = 27;
  else if (e.key === 'Backspace') ascii = 8;
  else if (e.key === 'Tab') ascii = 9;
  else if (e.key.length === 1 && e.key.charCodeAt(0) < 128 && !e.ctrlKey && !e.metaKey) ascii = e.key.charCodeAt(0);
  if (!ascii) return;
  e.preventDefault();
  if (call('mo6_debugger_key', ascii)) { showConsole(); return; }
  $('console').hidden = true;
  canvas.focus();
  draw();
}

// ---- toolbar ----

function action(what) {
  withString(what, (w) => call('mo6_action', w));
  syncButtons();
  if (what === 'quick-save') syncStorage(false);
  draw();
}

function syncButtons() {
  $('speed').textContent = (call('mo6_paced') ? T.exact : T.fast)[0];
  $('sound').textContent = (call('mo6_sound_on') ? T.sound : T.silent)[0];
  $('pause').classList.toggle('on', !!call('mo6_paused'));
}

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else $('frame').requestFullscreen().catch(() => say('Full screen refused by the browser', true));
}

function wireToolbar() {
  $('tape').textContent = T.tapes[0];
  $('rewind-tape').textContent = T.rewind[0];
  $('cart').textContent = T.cart[0];
  $('soft-reset').textContent = T.soft[0];
  $('hard-reset').textContent = T.hard[0];
  document.documentElement.lang = LANGUAGE;
  const buttons = {
    tape: () => openChosen($('tape-file')),
    'rewind-tape': () => action('rewind-tape'),
    cart: () => openChosen($('cart-file')),
    speed: () => action('warp'),
    sound: () => action('sound'),
    'soft-reset': () => action('soft-reset'),
    'hard-reset': () => action('hard-reset'),
    pause: () => action('pause'),
    'quick-save': () => action('quick-save'),
    'quick-load': () => action('quick-load'),
    'download-state': () => { const b = saveStateBytes(); if (b) download('mo6box.m6s', new Blob([b])); },
    'upload-state': () => openChosen($('state-file')),
    screenshot: () => canvas.toBlob((b) => download('mo6box.png', b)),
    fullscreen: toggleFullscreen,
    roms: takeRomImages,
    'free-firmware': forgetRomImages,
    debugger: () => { action('debugger'); if (!running) { call('mo6_run_frames', 1); draw(); } },
  };
  for (const [id, run] of Object.entries(buttons)) {
    $(id).addEventListener('click', () => { startAudio(); run(); $(id).blur(); });
  }
  document.addEventListener('fullscreenchange', fitCanvas);
  window.addEventListener('resize', fitCanvas);
  document.addEventListener('visibilitychange', () => { if (document.hidden) syncStorage(false); });
}

// ---- start ----

async function fetchBytes(name) {
  const r = await fetch(name);
  if (!r.ok) throw new Error(name + ': ' + r.status);
  return new Uint8Array(await r.arrayBuffer());
}

// The window's title: the run's state, in the status line.
function showTitle(t) {
  document.title = t;
  $('title').textContent = t;
  if (M) syncButtons();
}

async function start() {
  M = await createMo6({
    onTitle: showTitle,
    onWindow: () => {},
    onMenu: (which) => { if (which === 'main' || which === 'options') showMenu(which); },
    onScreenshot: (name) => canvas.toBlob((b) => download(name, b)),
    printErr: (t) => console.warn(t),
  });
  const images = await Promise.all(ROM_NAMES.map((n) => fetchBytes('roms/' + n)));
  ROM_NAMES.forEach((n, i) => writeFile(FREE_ROMS + '/' + n, images[i]));
  M.FS.mkdirTree(USER_DIR);
  M.FS.mount(M.FS.filesystems.IDBFS, {}, USER_DIR);
  await syncStorage(true);
  const own = withString(USER_ROMS, (d) => str(call('mo6_check_rom_dir', d)));
  const dir = own ? FREE_ROMS : USER_ROMS;
  // Kept images that no longer make a set: say which, and boot the free firmware.
  if (own && own.split('\n').filter((l) => l.endsWith(': missing')).length < ROM_NAMES.length) {
    say('The kept ROM images are not a set, the free firmware boots instead:\n' + own.trim(), true);
  }
  soundBuffer = M._malloc(64 * 200);
  levelBuffer = M._malloc(256);
  withString(dir, (d) => call('mo6_start', d));
  $('free-firmware').hidden = !!own;
  window.mo6roms = own ? 'free firmware' : 'kept';
  wireToolbar();
  syncButtons();
  fitCanvas();
  draw();
  canvas.tabIndex = 0;
  canvas.focus();
  running = !testing;
  requestAnimationFrame(frameLoop);
  if ('serviceWorker' in navigator && !testing) navigator.serviceWorker.register('sw.js').catch(() => {});
  window.mo6ready = true;
}

// What the browser tests drive: frames stepped exactly, the canvas's pixels,
// the sound blocks made since the start, the messages shown.
window.mo6test = {
  step(n) {
    pollGamepads();
    while (n > 0) { const k = Math.min(n, 50); call('mo6_run_frames', k); takeSound(); n -= k; }
    draw();
  },
  pixels() {
    const d = context2d.getImageData(0, 0, canvas.width, canvas.height);
    return { width: d.width, height: d.height, data: Array.from(d.data) };
  },
  sound() { return testSound.slice(); },
  messages() { return Array.from($('messages').children).map((e) => e.textContent); },
  saveState() { return Array.from(saveStateBytes() || []); },
  peek(address) { return call('mo6_peek', address); },
  frames() { return call('mo6_frames_run'); },
  joystick() { return call('mo6_joystick_lines'); },
  stored() { return syncing === 0; },
  opened() { return opened; },
  pictureMessage() { return pictureMessage; },
  fastTape() { return call('mo6_fast_tape'); },
  volume() { return call('mo6_volume'); },
  // What each mixed sample plays as now (gain and volume).
  levels() {
    call('mo6_output_levels', levelBuffer);
    return Array.from(M.HEAPU8.subarray(levelBuffer, levelBuffer + 256));
  },
};

start().catch((e) => say('mo6box could not start: ' + e.message, true));
