// The browser tests of starting and keeping the game as a phone meets it: the size of a first
// visit, an installed game that starts while the network hangs, a new version offered and
// taken, recordings kept when the page is closed in the middle of saves, the screen kept
// awake during a round, and what Chromium asks of an installable app. Each test reaches the
// site through a proxy of its own (a fresh origin, so fresh storage) that counts what the
// server sends and can stop answering.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { WebGame } from './driver.mjs';

// A proxy in front of the site's server. `hang` makes it accept connections and never answer
// (a weak signal, a captive portal); `nextBuild` makes it serve the site's service worker as a
// new build's (another build name), as a site does after an update.
class Proxy {
  constructor(target, siteDir) {
    this.target = new URL(target);
    this.siteDir = siteDir;
    this.sent = 0; // bytes the server sent through the proxy
    this.hang = false;
    this.nextBuild = false;
    this.held = [];
    this.sockets = new Set();
    this.server = net.createServer((client) => this.connection(client));
  }
  async start() {
    await new Promise((resolve) => this.server.listen(0, '127.0.0.1', resolve));
    this.url = `http://localhost:${this.server.address().port}/`;
    return this;
  }
  connection(client) {
    client.on('error', () => {});
    this.sockets.add(client);
    client.on('close', () => this.sockets.delete(client));
    if (this.hang) { this.held.push(client); return; }
    client.once('data', (first) => {
      // A connection the browser opened ahead of time hangs as well.
      if (this.hang) { this.held.push(client); return; }
      if (this.nextBuild && /^GET \/sw\.js[ ?]/.test(first.toString('latin1'))) {
        const body = Buffer.from(fs.readFileSync(path.join(this.siteDir, 'sw.js'), 'utf8')
          .replace(/const BUILD = '([^']*)'/, "const BUILD = '$1-next'"));
        client.end(Buffer.concat([Buffer.from('HTTP/1.0 200 OK\r\nContent-Type: text/javascript\r\n' +
          `Content-Length: ${body.length}\r\nCache-Control: no-cache\r\n\r\n`), body]));
        return;
      }
      const server = net.connect(Number(this.target.port), this.target.hostname);
      server.on('error', () => client.destroy());
      server.on('data', (d) => { this.sent += d.length; });
      server.write(first);
      client.pipe(server);
      server.pipe(client);
    });
  }
  async stop() {
    for (const c of this.sockets) c.destroy();
    await new Promise((resolve) => this.server.close(resolve));
  }
}

// The game's first page is up once its controls are on the map.
async function firstPage(page, ms) {
  const t0 = Date.now();
  await page.waitForFunction(() => {
    try { return (soundalikeUiMap().controls || []).some((c) => c.name === 'setMenu'); } catch { return false; }
  }, null, { timeout: ms, polling: 50 });
  return Date.now() - t0;
}

// The site's one build kept whole: the names of the service worker's caches and the files of each.
const cached = (page) => page.evaluate(async () => {
  const out = {};
  for (const key of await caches.keys())
    out[key] = (await (await caches.open(key)).keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
  return out;
});
// (Files only: the folder of the software centre's screenshots is not the page's.)
const siteFiles = (siteDir) => fs.readdirSync(siteDir, { withFileTypes: true })
  .filter((f) => f.isFile() && !/\.(br|gz)$/.test(f.name) && f.name !== 'sw.js').map((f) => f.name).sort();
async function untilKept(game, page, siteDir, cacheName = /^soundalike-[0-9a-f]{16}$/) {
  const want = JSON.stringify(siteFiles(siteDir));
  return game.until(async () => {
    const caches = await cached(page);
    const names = Object.keys(caches);
    return names.length === 1 && cacheName.test(names[0]) && JSON.stringify(caches[names[0]]) === want && names[0];
  }, 60000, 'the site to be kept in one cache of its build');
}

// What the browser's storage holds: the user sounds the stored catalog lists, and the sound
// files stored (valid ones only: a RIFF WAVE with samples).
const stored = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const open = indexedDB.open('/data');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve({ listed: [], files: [] }); return; }
    const all = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').openCursor();
    const listed = [], files = [];
    all.onsuccess = () => {
      const cursor = all.result;
      if (!cursor) { db.close(); resolve({ listed, files }); return; }
      const key = cursor.key, bytes = cursor.value.contents;
      if (key === '/data/Catalog' && bytes) {
        const catalog = JSON.parse(new TextDecoder().decode(bytes));
        for (const cat of catalog.catalogGame || [])
          for (const q of cat.questionList || [])
            if (q.uniqueID >= 100000) listed.push(q.uniqueID);
      }
      const m = /^\/data\/sounds\/(\d+)\.wav$/.exec(key);
      if (m && bytes && bytes.length > 44 &&
          new TextDecoder().decode(bytes.slice(0, 4)) === 'RIFF' && new TextDecoder().decode(bytes.slice(8, 12)) === 'WAVE')
        files.push(Number(m[1]));
      cursor.continue();
    };
    all.onerror = () => reject(all.error);
  };
}));

// Adds a sound of one's own to the open category page: a name, a short take, saved.
async function addSound(game, page, name, takeMs) {
  // A tap while the last popup still fades out may go to it: then the button is tapped again.
  const field = async () => (await game.controls()).find((c) => c.kind === 'input' && c.path.includes('changesUI'));
  let nameField = null;
  for (let attempt = 0; attempt < 3 && !nameField; ++attempt) {
    await game.tap('addOne');
    nameField = await game.until(field, 3000, 'the sound popup\'s name field').catch(() => null);
  }
  if (!nameField) throw new Error('New sound opens no popup');
  await game.type(nameField.name, name);
  await game.tap('recordCat');
  await game.until(() => game.capturing(), 10000, 'the microphone to open');
  await page.waitForTimeout(takeMs);
  await game.tap('recordCat');
  await game.until(async () => !(await game.capturing()), 5000, 'the recording to end');
  await game.tap('saveAndCloseEditablePopUp');
}

export function startTests({ url, siteDir, chromiumPath, microphone, picture }) {
  const viaProxy = () => new Proxy(url, siteDir).start();
  const tests = [];

  // A first visit fetches the program, the fonts and the rest compressed, and keeps them all
  // for the next start: at most 2 MB in all, the service worker's copy included.
  tests.push(['first-visit', async ({ page, game, log }) => {
    const proxy = await viaProxy();
    try {
      const t0 = Date.now();
      await page.goto(proxy.url);
      await firstPage(page, 60000);
      const cold = Date.now() - t0;
      await untilKept(game, page, siteDir);
      await page.waitForTimeout(500);
      const progress = await page.evaluate(() => document.getElementById('progress').getAttribute('aria-valuenow'));
      console.log(`     first visit: first page after ${cold} ms, ${(proxy.sent / 1e6).toFixed(2)} MB sent in all`);
      if (proxy.sent > 2e6) throw new Error(`a first visit transfers ${proxy.sent} bytes`);
      if (progress !== '100') throw new Error('the download bar ended at ' + progress + ' %');
      const encodings = await page.evaluate(() => performance.getEntriesByType('resource')
        .filter((e) => /soundalike\.(wasm|data)$/.test(e.name))
        .map((e) => [e.name.split('/').pop(), e.encodedBodySize, e.decodedBodySize]));
      for (const [name, encoded, decoded] of encodings)
        if (!(encoded > 0 && encoded < decoded * 0.7)) throw new Error(`${name} came uncompressed (${encoded} of ${decoded} bytes)`);
      if (log.some((l) => /could not be kept|failed/i.test(l))) throw new Error('the page reported a failure');
    } finally { await proxy.stop(); }
  }]);

  // An installed game starts from what it keeps: a warm start, then a start while the server
  // accepts the connections and never answers.
  tests.push(['hanging-network', async ({ context, page, game }) => {
    const proxy = await viaProxy();
    try {
      await page.goto(proxy.url);
      await firstPage(page, 60000);
      await untilKept(game, page, siteDir);
      // One tab of the game at a time: the next start waits for this one to be gone.
      await page.close({ runBeforeUnload: false });
      const second = await context.newPage();
      let t0 = Date.now();
      await second.goto(proxy.url);
      await firstPage(second, 60000);
      const warm = Date.now() - t0;
      await second.close();
      proxy.hang = true;
      // Connections kept alive from before would still answer: the browser opens new ones.
      for (const c of proxy.sockets) c.destroy();
      const third = await context.newPage();
      t0 = Date.now();
      await third.goto(proxy.url, { timeout: 30000 });
      await firstPage(third, 30000);
      const hung = Date.now() - t0;
      console.log(`     installed: first page after ${warm} ms; with a network that never answers, after ${hung} ms`);
      await picture(third, 'started-while-the-network-hangs');
      // The network does hang: what the page does not keep gets no answer.
      const answered = await third.evaluate(() => Promise.race([
        fetch('not-kept.txt', { cache: 'no-store' }).then(() => true, () => true),
        new Promise((resolve) => setTimeout(() => resolve(false), 2000))]));
      if (answered || proxy.held.length === 0) throw new Error('the network answered (the test proves nothing)');
      await third.close();
    } finally { await proxy.stop(); }
  }]);

  // A new build is fetched in the background and offered on the main page only; a tap
  // restarts the page on it, and the old build's cache goes.
  tests.push(['new-version', async ({ page, game }) => {
    const proxy = await viaProxy();
    try {
      await page.goto(proxy.url);
      await firstPage(page, 60000);
      const first = await untilKept(game, page, siteDir);
      await game.tap('setMenu', 'Categories');
      proxy.nextBuild = true;
      await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      await game.until(() => page.evaluate(async () => !!(await navigator.serviceWorker.getRegistration()).waiting),
                       60000, 'the new build to be fetched');
      await page.waitForTimeout(500);
      if (await page.isVisible('#update')) throw new Error('the new version is offered away from the main page');
      await game.tap('exitCat');
      await game.waitFor('setMenu', 'Play');
      await page.waitForSelector('#update', { state: 'visible', timeout: 5000 });
      const offer = await page.textContent('#update');
      if (offer !== 'A new version is ready') throw new Error('the offer reads ' + JSON.stringify(offer));
      await picture(page, 'new-version-offered');
      if (Object.keys(await cached(page)).length !== 2) throw new Error('the new build is not kept beside the old one');
      await Promise.all([page.waitForNavigation({ timeout: 30000 }), page.tap('#update')]);
      await firstPage(page, 60000);
      const next = await untilKept(game, page, siteDir, /^soundalike-[0-9a-f]{16}-next$/);
      if (next !== first + '-next') throw new Error('the page runs ' + next + ' after ' + first);
    } finally { await proxy.stop(); }
  }]);

  // The page is closed in the middle of saves, again and again: afterwards the stored catalog
  // lists no sound without its file, and no sound it listed before the close is lost. The first
  // sound of one's own asks the browser to keep the site's storage.
  tests.push(['closed-during-saves', async ({ context, page, game }) => {
    await context.addInitScript(() => {
      window.soundalikeAskedToKeep = 0;
      if (navigator.storage && navigator.storage.persist) {
        const persist = navigator.storage.persist.bind(navigator.storage);
        navigator.storage.persist = () => { ++window.soundalikeAskedToKeep; return persist(); };
      }
    });
    const proxy = await viaProxy();
    await context.grantPermissions(['microphone'], { origin: new URL(proxy.url).origin });
    let seed = 7;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    let current = page, busyAtClose = 0;
    try {
      await current.goto(proxy.url);
      await firstPage(current, 60000);
      await game.tap('setMenu', 'Categories');
      await game.tap('addCat');
      await game.tap('editPage', 'Untitled');
      await game.tap('enablePopDelayed');
      await current.waitForTimeout(600);
      await game.type('inputReciever', 'Kept');
      await game.tap('saveCatName');
      await game.tap('disablePop');
      if (await current.evaluate(() => window.soundalikeAskedToKeep) !== 0)
        throw new Error('the storage was asked to be kept before a sound of one\'s own');
      let g = game, before = { listed: [] };
      const closes = 5;
      for (let round = 0; round < closes; ++round) {
        await addSound(g, current, `S${round}`, 400);
        // The game has taken the save (its catalog in memory lists the sound): the close lands
        // while the sound is on its way to the browser's storage, not before the tap was read.
        await g.until(() => current.evaluate((n) => {
          try { return new TextDecoder().decode(Module.FS.readFile('/data/Catalog')).includes(`"${n}"`); } catch { return false; }
        }, `S${round}`), 10000, 'the game to save the sound');
        if (round === 0)
          await g.until(() => current.evaluate(() => window.soundalikeAskedToKeep > 0), 5000,
                        'the browser to be asked to keep the storage');
        await current.waitForTimeout(random() * 120); // the close often lands in the middle of a save
        busyAtClose += (await current.evaluate(() => !soundalikePersisted())) ? 1 : 0;
        before = await stored(current);
        await current.close({ runBeforeUnload: false });
        current = await context.newPage();
        g = new WebGame(current);
        await current.goto(proxy.url);
        await firstPage(current, 60000);
        const after = await stored(current);
        const missing = after.listed.filter((id) => !after.files.includes(id));
        if (missing.length) throw new Error(`after close ${round + 1} the catalog lists sounds without a file: ${missing}`);
        const lost = before.listed.filter((id) => !after.listed.includes(id));
        if (lost.length) throw new Error(`after close ${round + 1} the saved sounds ${lost} are gone`);
        const shown = await current.evaluate(() => {
          const c = JSON.parse(new TextDecoder().decode(Module.FS.readFile('/data/Catalog')));
          return c.catalogGame.flatMap((cat) => (cat.questionList || []).map((q) => q.uniqueID));
        });
        const unread = after.listed.filter((id) => !shown.includes(id));
        if (unread.length) throw new Error(`the game did not read back the stored sounds ${unread}`);
        await g.tap('setMenu', 'Categories');
        await g.tap('editPage', 'Kept');
        await g.waitFor('addOne');
      }
      const final = await stored(current);
      console.log(`     ${closes} closes (${busyAtClose} while a save was being stored); ${final.listed.length} sounds kept`);
      // A sound still on its way to the storage when the page closed may be gone; every other is kept.
      if (final.listed.length < Math.max(1, closes - busyAtClose))
        throw new Error('only ' + final.listed.length + ' sounds were kept');
    } catch (e) {
      await picture(current, 'failed-closed-during-saves').catch(() => {});
      throw e;
    } finally {
      await current.close().catch(() => {});
      await proxy.stop();
    }
  }, microphone]);

  // The screen stays on from the round's start to its final ranking, and is held again when
  // the page comes back after the browser let it go.
  tests.push(['stays-awake', async ({ context, page, game }) => {
    await context.addInitScript(() => {
      window.soundalikeLocks = [];
      if (navigator.wakeLock) {
        const request = navigator.wakeLock.request.bind(navigator.wakeLock);
        navigator.wakeLock.request = (type) => request(type).then((l) => { window.soundalikeLocks.push(l); return l; });
      }
    });
    await context.grantPermissions(['microphone'], { origin: new URL(url).origin });
    // As a phone's browser does for a page in front (headless Chromium asks for a gesture).
    const cdp = await context.newCDPSession(page);
    const { targetInfo } = await cdp.send('Target.getTargetInfo');
    await cdp.send('Browser.grantPermissions', { origin: new URL(url).origin, permissions: ['wakeLockScreen'],
                                                 browserContextId: targetInfo.browserContextId });
    await page.goto(url);
    await firstPage(page, 60000);
    const awake = () => page.evaluate(() => soundalikeScreenAwake());
    if (await awake()) throw new Error('the screen is held on the main page');
    const during = [];
    await game.playGame(['Ann', 'Bob'], 'Animals', 1, 1200, async (step) => {
      during.push([step, await awake()]);
      if (step === 'recording-Ann') {
        // The browser lets the lock go when the page is hidden; it is taken again on return.
        await page.evaluate(() => Promise.all(window.soundalikeLocks.map((l) => l.release())));
        if (await awake()) throw new Error('the released lock still counts');
        await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
        await game.until(awake, 3000, 'the screen to be held again');
      }
    });
    // A turn's start (before its sound is played) is the round as much as its recording.
    const inRound = (step) => step.startsWith('turn-start') || step.startsWith('recording');
    for (const [step, on] of during)
      if (on !== inRound(step)) throw new Error(`the screen ${on ? 'is' : 'is not'} held at ${step}`);
    await game.waitFor('changeState', '', 60000);
    if (!(await awake())) throw new Error('the screen is let go before the final ranking');
    await game.tap('changeState');
    await game.waitFor('backToHomeCat', '', 30000);
    await game.until(async () => !(await awake()), 3000, 'the screen to be let go at the final ranking');
  }, microphone]);

  // What Chromium checks before it offers to install the page (in a profile of its own: a
  // private window is never installable), and the icons the manifest and iOS name.
  tests.push(['installable', async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'soundalike-profile-'));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath, args: ['--no-sandbox', '--enable-unsafe-swiftshader'],
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    try {
      const page = context.pages()[0] || await context.newPage();
      await page.goto(url);
      await firstPage(page, 60000);
      await page.evaluate(() => navigator.serviceWorker.ready);
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      if (installabilityErrors.length) throw new Error('not installable: ' + JSON.stringify(installabilityErrors));
      const manifest = await cdp.send('Page.getAppManifest');
      if ((manifest.errors || []).length) throw new Error('manifest errors: ' + JSON.stringify(manifest.errors));
      const icons = await page.evaluate(async () => {
        const m = await (await fetch('manifest.webmanifest')).json();
        const touch = document.querySelector('link[rel="apple-touch-icon"]').href;
        const list = [...m.icons.filter((i) => i.type === 'image/png'), { src: touch, sizes: '180x180', purpose: 'apple' }];
        return Promise.all(list.map(async (i) => {
          const img = new Image();
          img.src = new URL(i.src, location.href).href;
          await img.decode();
          return [i.purpose, i.sizes, `${img.naturalWidth}x${img.naturalHeight}`];
        }));
      });
      const want = [['any', '192x192'], ['any', '512x512'], ['maskable', '512x512'], ['apple', '180x180']];
      for (const [purpose, size] of want)
        if (!icons.some(([p, s, real]) => p === purpose && s === size && real === size))
          throw new Error(`no ${purpose} icon of ${size}: ${JSON.stringify(icons)}`);
      const colours = await page.evaluate(async () => {
        const m = await (await fetch('manifest.webmanifest')).json();
        return [m.theme_color, m.background_color, document.querySelector('meta[name="theme-color"]').content];
      });
      if (colours.some((c) => c.toLowerCase() !== '#fff7ec')) throw new Error('colours: ' + colours);
    } finally {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }]);
  return tests;
}
export { Proxy, firstPage };
