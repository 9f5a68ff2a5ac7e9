// WebKitGTK's MiniBrowser (Safari's engine) through WebKitWebDriver and selenium-webdriver, on
// the harness's X display (at pixel ratio 1: its software renderer draws 4 frames a second at
// GDK_SCALE=3, 17 at 1; SOUNDALIKE_WEBKIT_SCALE sets it), the window at a phone's size as far as
// its toolbar lets it. WebKitGTK has no touch input without a touchscreen: a tap is the mouse
// (the game takes both), and one on a text field focuses the page's keyboard field as a touch
// does. Its mock microphone beeps, so the page's microphone plays the test's
// WAV (page-scripts.mjs). SharedArrayBuffer is on only with JSC_useSharedArrayBuffer=1 in its
// environment (Safari turns it on for cross-origin isolated pages); `sharedMemory: false`
// starts it without, as a browser that cannot give the game its threads.
import { Builder, Key, Origin } from 'selenium-webdriver';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import { keepLog, microphoneFromFile } from './page-scripts.mjs';
import { Context, PageBase, splitKey } from './page.mjs';

function findMiniBrowser() {
  if (process.env.MINIBROWSER) return process.env.MINIBROWSER;
  try {
    return execFileSync('dpkg', ['-L', 'libwebkit2gtk-4.1-0'], { encoding: 'utf8' })
      .split('\n').find((f) => f.endsWith('/MiniBrowser')) || null;
  } catch { return null; }
}
const binary = findMiniBrowser();
const hasDriver = () => {
  try { execFileSync('sh', ['-c', 'command -v WebKitWebDriver'], { stdio: 'ignore' }); return true; } catch { return false; }
};

const freePort = () => new Promise((resolve) => {
  const s = net.createServer().listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
});
const keys = { Control: Key.CONTROL, Shift: Key.SHIFT, Alt: Key.ALT, Meta: Key.META, Backspace: Key.BACK_SPACE,
               Enter: Key.ENTER, Tab: Key.TAB, Escape: Key.ESCAPE, ArrowLeft: Key.ARROW_LEFT,
               ArrowRight: Key.ARROW_RIGHT, ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, Delete: Key.DELETE };
const keyOf = (k) => keys[k] ?? (k.length === 1 ? k.toLowerCase() : k);

class WebKitPage extends PageBase {
  constructor(driver, log) {
    super('webkit');
    this.driver = driver;
    this.log = log;
    this.keyboard = {
      press: async (key) => {
        const { modifiers, key: k } = splitKey(key);
        let a = driver.actions();
        for (const m of modifiers) a = a.keyDown(keyOf(m));
        a = a.keyDown(keyOf(k)).keyUp(keyOf(k));
        for (const m of modifiers.reverse()) a = a.keyUp(keyOf(m));
        await a.perform();
      },
      type: async (text, { delay = 0 } = {}) => {
        for (const c of text) {
          await driver.actions().sendKeys(c).perform();
          if (delay) await this.waitForTimeout(delay);
        }
      },
    };
  }
  // The function runs in the page with its argument; its result comes back with the lines
  // the page logged since the last call.
  async evaluate(fn, arg) {
    const [value, lines] = await this.driver.executeScript(
      `const log = window.soundalikeHarnessLog ? window.soundalikeHarnessLog.splice(0) : [];
       return Promise.resolve((${fn})(arguments[0])).then((v) => [v === undefined ? null : v, log]);`, arg ?? null);
    this.log.push(...lines);
    return value;
  }
  goto(url) { return this.driver.get(url); }
  reload() { return this.driver.navigate().refresh(); }
  async screenshot({ path }) { fs.writeFileSync(path, Buffer.from(await this.driver.takeScreenshot(), 'base64')); }
  async touch(x, y, holdMs = 100) {
    const at = { x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT };
    await this.driver.actions().move(at).press().perform();
    // Held over a frame or two of this slow software renderer.
    await this.waitForTimeout(Math.max(holdMs, 250));
    await this.driver.actions().move(at).release().perform();
    // A tap on a text field focuses the page's hidden field that brings up the keyboard, as
    // the page does from an iPhone's touch (boot.js): a mouse does not.
    await this.driver.executeScript(`
      const [x, y] = arguments, map = window.soundalikeUiMap ? soundalikeUiMap() : null;
      const r = (map && map.pixelRatio) || 1, field = document.getElementById('keyboard');
      const over = ((map && map.controls) || []).some((c) => c.kind === 'input' && x * r >= c.x &&
        x * r < c.x + c.width && y * r >= c.y && y * r < c.y + c.height);
      if (over && field && document.activeElement !== field) field.focus({ preventScroll: true });`, x, y);
  }
}

export default {
  name: 'webkit',
  available: () => !!binary && fs.existsSync(binary) && hasDriver(),
  needsDisplay: true,
  lacks: {
    ime: 'its driver cannot compose text as a phone keyboard does',
    cpuThrottle: 'it cannot slow its CPU down',
    refuseMicrophone: 'its automation grants every microphone request',
  },
  async open(server, { microphone, sharedMemory = true, log }) {
    server.addScript(keepLog);
    if (microphone) {
      server.files.set('microphone.wav', microphone);
      server.addScript(microphoneFromFile, '/harness/microphone.wav');
    }
    const port = await freePort();
    const env = { ...process.env, GDK_SCALE: process.env.SOUNDALIKE_WEBKIT_SCALE || '1' };
    if (sharedMemory) env.JSC_useSharedArrayBuffer = '1';
    else delete env.JSC_useSharedArrayBuffer;
    const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: 'ignore' });
    const stopDriver = () => { try { driverProcess.kill(); } catch {} };
    try {
      let driver = null;
      for (let attempt = 0; !driver; ++attempt) {
        try {
          driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary, args: ['--automation', '--enable-mock-capture-devices=true'] },
          }).build();
        } catch (e) {
          if (attempt > 50) throw e;
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
      }
      // The toolbar sits above the page: the window is that much taller.
      await driver.manage().window().setRect({ width: 390, height: 844 });
      const inner = await driver.executeScript('return [innerWidth, innerHeight]');
      await driver.manage().window().setRect({ width: 390, height: 844 + (844 - inner[1]) });
      const caps = await driver.getCapabilities();
      const page = new WebKitPage(driver, log);
      return {
        page, context: new Context(server, page),
        close: async () => { await driver.quit().catch(() => {}); stopDriver(); },
        version: `WebKitGTK ${caps.get('browserVersion') || ''} (MiniBrowser)`.replace('  ', ' '),
      };
    } catch (e) {
      stopDriver();
      throw e;
    }
  },
};
