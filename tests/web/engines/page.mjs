// What every engine's page offers the tests, whichever driver is behind it: a small part of
// playwright's page and context, by the same names, so a test reads the same in every engine.
//   page: evaluate(fn, arg), waitForTimeout(ms), waitForFunction(fn, arg, {timeout}),
//         goto(url), reload(), screenshot({path}), keyboard.press('Control+A'),
//         keyboard.type(text, {delay}), touch(x, y) (a finger's tap at page pixels), engine
//   context: grantPermissions(), addInitScript(fn, arg) (from the next load on),
//            setOffline(bool)
// An engine that lacks a call throws, saying so; a test that needs it names it in `needs`.
export class PageBase {
  constructor(engine) { this.engine = engine; }
  waitForTimeout(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }
  async waitForFunction(fn, arg, { timeout = 30000 } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, arg).catch(() => null);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${fn}`);
      await this.waitForTimeout(100);
    }
  }
}

// A key as playwright names it ("Control+A", "Backspace", "Enter"): its modifiers and the key.
export function splitKey(key) {
  const parts = key.split('+');
  return { modifiers: parts.slice(0, -1), key: parts[parts.length - 1] };
}

export class Context {
  constructor(server, page) { this.server = server; this.page = page; }
  async grantPermissions() {} // each engine is started with the microphone allowed or refused
  async addInitScript(fn, arg) { this.server.addScript(fn, arg); }
  async setOffline(offline) { this.server.setOffline(offline); }
  async newCDPSession() { throw new Error(`${this.page.engine} has no Chrome DevTools Protocol`); }
}
