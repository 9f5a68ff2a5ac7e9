// Debian's Chromium, headless, through playwright-core: a phone of 390 × 844 page pixels at
// pixel ratio 3 with touch. Its fake microphone plays a WAV file (the real getUserMedia path,
// with the browser's own audio processing); a refused microphone is the browser's refusal.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import { Context, PageBase } from './page.mjs';

const binary = process.env.CHROMIUM || '/usr/bin/chromium';

class ChromiumPage extends PageBase {
  constructor(page, context) {
    super('chromium');
    this.page = page;
    this.context = context;
  }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  goto(url) { return this.page.goto(url); }
  reload() { return this.page.reload(); }
  screenshot(options) { return this.page.screenshot(options); }
  get keyboard() { return this.page.keyboard; }
  async cdp() { return (this.session ??= await this.context.newCDPSession(this.page)); }
  async touch(x, y, holdMs = 100) {
    const cdp = await this.cdp();
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await this.waitForTimeout(holdMs);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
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
    const raw = await context.newPage();
    raw.on('console', (m) => log.push(m.text()));
    raw.on('pageerror', (e) => log.push('page error: ' + e.message));
    const page = new ChromiumPage(raw, context);
    // SOUNDALIKE_CPU_SLOWDOWN=4 plays the page on a CPU four times slower, as an old phone.
    const slowdown = Number(process.env.SOUNDALIKE_CPU_SLOWDOWN || 0);
    if (slowdown > 1) await (await page.cdp()).send('Emulation.setCPUThrottlingRate', { rate: slowdown });
    const ctx = new Context(server, page);
    ctx.newCDPSession = () => page.cdp();
    return { page, context: ctx, close: () => browser.close(), version: 'Chromium ' + browser.version() };
  },
};
