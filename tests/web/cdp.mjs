// A small client of Chromium's remote debugging protocol over its pipe
// (--remote-debugging-pipe: JSON messages ended by NUL on fds 3 and 4), so
// the tests need no package and no download: Debian's chromium alone.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, delimiter } from 'node:path';

export function findChromium() {
  if (process.env.MO6_CHROMIUM) return process.env.MO6_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (dir && existsSync(join(dir, name))) return join(dir, name);
    }
  }
  return '/usr/bin/chromium';
}

export class Browser {
  static async launch() {
    const profile = mkdtempSync(join(tmpdir(), 'mo6box-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--user-data-dir=' + profile, '--remote-debugging-pipe', '--mute-audio',
      '--autoplay-policy=no-user-gesture-required', 'about:blank'];
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    const child = spawn(findChromium(), args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const b = new Browser(child, profile);
    child.stderr.on('data', (d) => { b.stderr += d; });
    const { targetInfos } = await b.send('Target.getTargets');
    const page = targetInfos.find((t) => t.type === 'page');
    const { sessionId } = await b.send('Target.attachToTarget', { targetId: page.targetId, flatten: true });
    b.session = sessionId;
    return b;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.stderr = '';
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.session = undefined;
    let buffered = '';
    child.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        this.receive(message);
      }
    });
    child.on('exit', () => {
      for (const { reject } of this.waiting.values()) reject(new Error('chromium ended: ' + this.stderr.slice(-2000)));
      this.waiting.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const w = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (!w) return;
      if (message.error) w.reject(new Error(w.method + ': ' + message.error.message));
      else w.resolve(message.result);
      return;
    }
    for (const l of this.listeners) l(message);
  }

  // A command to the browser, or to the page once attached.
  send(method, params = {}, toBrowser = false) {
    const id = this.next++;
    const message = { id, method, params };
    if (this.session && !toBrowser) message.sessionId = this.session;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // The next event of that name (with a deadline).
  event(method, ms = 10000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => { done(); reject(new Error('no ' + method + ' within ' + ms + ' ms')); }, ms);
      const l = (m) => { if (m.method === method) { done(); resolve(m.params); } };
      const done = () => { clearTimeout(timer); this.listeners = this.listeners.filter((x) => x !== l); };
      this.listeners.push(l);
    });
  }

  on(method, f) { this.listeners.push((m) => { if (m.method === method) f(m.params); }); }

  // An expression's value in the page (promises awaited).
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(expression.slice(0, 80) + ': ' + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  }

  async waitFor(expression, ms = 20000) {
    const end = Date.now() + ms;
    for (;;) {
      if (await this.evaluate(expression)) return;
      if (Date.now() > end) throw new Error('not true within ' + ms + ' ms: ' + expression);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  async close() {
    try { await Promise.race([this.send('Browser.close', {}, true), new Promise((r) => setTimeout(r, 3000))]); } catch (e) { /* gone */ }
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
    await new Promise((r) => (this.child.exitCode !== null ? r() : this.child.on('exit', r)));
    try { rmSync(this.profile, { recursive: true, force: true, maxRetries: 5 }); } catch (e) { /* chromium's last writes */ }
  }
}
