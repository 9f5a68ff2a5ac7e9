// Debian's Firefox ESR through puppeteer-core over WebDriver BiDi, as a phone of 390 × 844 page
// pixels at pixel ratio 3 with touch. It runs with a window (on the harness's X display):
// headless, it has no WebGL 2 here. Its fake microphone makes a tone, so the page's
// microphone plays the test's WAV instead (page-scripts.mjs); a refused microphone is the
// browser's refusal.
import puppeteer from 'puppeteer-core';
import fs from 'node:fs';
import { microphoneFromFile } from './page-scripts.mjs';
import { Context, PageBase, splitKey } from './page.mjs';

const binary = process.env.FIREFOX || '/usr/bin/firefox-esr';

// Puppeteer names a letter key by its code when a modifier is held.
const keyName = (key) => (/^[a-z]$/i.test(key) ? 'Key' + key.toUpperCase() : key);

class FirefoxPage extends PageBase {
  constructor(page) {
    super('firefox');
    this.page = page;
    this.keyboard = {
      press: async (key) => {
        const { modifiers, key: k } = splitKey(key);
        for (const m of modifiers) await page.keyboard.down(m);
        await page.keyboard.press(modifiers.length ? keyName(k) : k);
        for (const m of modifiers.reverse()) await page.keyboard.up(m);
      },
      type: (text, options) => page.keyboard.type(text, options),
    };
  }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  goto(url) { return this.page.goto(url); }
  reload() { return this.page.reload(); }
  screenshot(options) { return this.page.screenshot(options); }
  async touch(x, y, holdMs = 100) {
    await this.page.touchscreen.touchStart(x, y);
    await this.waitForTimeout(holdMs);
    await this.page.touchscreen.touchEnd();
  }
}

export default {
  name: 'firefox',
  available: () => fs.existsSync(binary),
  needsDisplay: true,
  needsSoundServer: true,
  lacks: {
    ime: 'its driver cannot compose text as a phone keyboard does',
    cpuThrottle: 'it cannot slow its CPU down',
  },
  async open(server, { microphone, refuseMicrophone, prefs = {}, log }) {
    if (microphone) {
      server.files.set('microphone.wav', microphone);
      server.addScript(microphoneFromFile, '/harness/microphone.wav');
    }
    const browser = await puppeteer.launch({
      browser: 'firefox', executablePath: binary, headless: false, dumpio: !!process.env.SOUNDALIKE_DUMPIO,
      extraPrefsFirefox: {
        'media.navigator.streams.fake': true,
        'media.navigator.permission.disabled': !refuseMicrophone,
        ...(refuseMicrophone ? { 'permissions.default.microphone': 2 } : {}),
        'media.autoplay.default': 0,
        'dom.w3c_touch_events.enabled': 1,
        ...prefs,
      },
      defaultViewport: { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
    });
    const raw = await browser.newPage();
    raw.on('console', (m) => log.push(m.text()));
    raw.on('pageerror', (e) => log.push('page error: ' + e.message));
    const page = new FirefoxPage(raw);
    return { page, context: new Context(server, page), close: () => browser.close(),
             version: 'Firefox ' + (await browser.version()).replace(/^firefox\//i, '') };
  },
};
