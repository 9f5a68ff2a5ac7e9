// Debian's Chromium, headless, through playwright-core: a phone of 390 × 844 page pixels at
// pixel ratio 3 with touch. Its fake microphone plays a WAV file (the real getUserMedia path,
// with the browser's own audio processing); a refused microphone is the browser's refusal.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import { PageBase } from './page.mjs';

const binary = process.env.CHROMIUM || '/usr/bin/chromium';

// Whatever the common page does not name goes to playwright's own page and context, so the
// tests that use more of playwright (start.mjs, fit.mjs, locks.mjs) run here unchanged.
const forwarding = (wrapper, raw) => new Proxy(wrapper, {
  get: (t, k) => (k in t ? t[k] : typeof raw[k] === 'function' ? raw[k].bind(raw) : raw[k]),
});

class ChromiumPage extends PageBase {
  constructor(page, context) {
    super('chromium');
    this.page = page;
    this.ownContext = context;
  }
  context() { return this.ownContext; }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  waitForFunction(fn, arg, options) { return this.page.waitForFunction(fn, arg, options); }
  waitForTimeout(ms) { return this.page.waitForTimeout(ms); }
  goto(url, options) { return this.page.goto(url, options); }
  reload() { return this.page.reload(); }
  screenshot(options) { return this.page.screenshot(options); }
  get keyboard() { return this.page.keyboard; }
  async cdp() { return (this.session ??= await this.ownContext.raw.newCDPSession(this.page)); }
  async touch(x, y, holdMs = 100) {
    const cdp = await this.cdp();
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await this.waitForTimeout(holdMs);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
}

// Playwright's context, its pages wrapped as the common page.
class ChromiumContext {
  constructor(raw) { this.raw = raw; }
  wrap(rawPage) { return forwarding(new ChromiumPage(rawPage, this.proxy), rawPage); }
  async newPage() { return this.wrap(await this.raw.newPage()); }
  newCDPSession(page) { return page.cdp(); }
}

export default {
  name: 'chromium',
  available: () => fs.existsSync(binary),
  // Every test can run here.
  lacks: {},
  async open(server, { microphone, refuseMicrophone, args = [], log }) {
    const flags = ['--no-sandbox', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required', ...args];
    if (microphone) flags.push('--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
                               `--use-file-for-fake-audio-capture=${microphone}`);
    if (refuseMicrophone) flags.push('--deny-permission-prompts');
    const browser = await chromium.launch({ executablePath: binary, args: flags });
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                               hasTouch: true, isMobile: true });
    if (microphone) await context.grantPermissions(['microphone'], { origin: new URL(server.url).origin });
    const ownContext = new ChromiumContext(context);
    ownContext.proxy = forwarding(ownContext, context);
    const raw = await context.newPage();
    raw.on('console', (m) => log.push(m.text()));
    raw.on('pageerror', (e) => log.push('page error: ' + e.message));
    const page = ownContext.wrap(raw);
    // SOUNDALIKE_CPU_SLOWDOWN=4 plays the page on a CPU four times slower, as an old phone.
    const slowdown = Number(process.env.SOUNDALIKE_CPU_SLOWDOWN || 0);
    if (slowdown > 1) await (await page.cdp()).send('Emulation.setCPUThrottlingRate', { rate: slowdown });
    return { page, context: ownContext.proxy, close: () => browser.close(), version: 'Chromium ' + browser.version() };
  },
};
