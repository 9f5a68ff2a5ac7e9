// Taps the web build's controls by name, as the desktop's window tests click them: the page
// lists the shown controls with their boxes (window.soundalikeUiMap), in canvas pixels.
export class WebGame {
  constructor(page) { this.page = page; }

  async map() {
    return this.page.evaluate(() => {
      try { return window.soundalikeUiMap ? soundalikeUiMap() : null; } catch { return null; }
    });
  }
  async controls() { const m = await this.map(); return m && m.controls ? m.controls : []; }
  async texts() { const m = await this.map(); return m && m.texts ? m.texts : []; }
  async capturing() { const m = await this.map(); return !!(m && m.capturing); }

  // A control by its operation and, when given, by its label or a text of its own tile or row
  // (the first, closest circle of texts around it).
  async find(name, label = '') {
    const named = (await this.controls()).filter((c) => c.name === name);
    if (!label) return named[0] || null;
    return named.find((c) => c.label === label) ||
           named.find((c) => ((c.around || [])[0] || []).includes(label)) ||
           named.find((c) => ((c.around || [])[1] || []).includes(label)) || null;
  }
  async until(test, ms, what) {
    const end = Date.now() + ms;
    for (;;) {
      const v = await test();
      if (v) return v;
      if (Date.now() > end) throw new Error('timed out waiting for ' + what);
      await this.page.waitForTimeout(100);
    }
  }
  waitFor(name, label = '', ms = 20000) {
    return this.until(() => this.find(name, label), ms, name + (label ? ` "${label}"` : ''));
  }
  waitForText(text, shown = true, ms = 20000) {
    return this.until(async () => (await this.texts()).includes(text) === shown,
                      ms, (shown ? 'text ' : 'no more text ') + text);
  }
  async tap(name, label = '') {
    const c = await this.waitFor(name, label);
    await this.page.waitForTimeout(250); // the page fades in
    const ratio = (await this.map()).pixelRatio || 1;
    await this.page.touchscreen.tap((c.x + c.width / 2) / ratio, (c.y + c.height / 2) / ratio);
    await this.page.waitForTimeout(250);
  }
  async type(field, text) {
    await this.tap(field);
    await this.page.keyboard.press('Control+A');
    await this.page.keyboard.press('Backspace');
    await this.page.keyboard.type(text, { delay: 40 });
    await this.page.keyboard.press('Enter');
    await this.until(async () => { const c = await this.find(field); return !c || c.label === text; },
                     3000, `${field} to hold "${text}"`);
  }
}
