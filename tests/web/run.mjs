// The browser tests of the web build, in every engine a phone has (harness.mjs): Chromium,
// Firefox ESR and WebKitGTK's MiniBrowser (Safari's engine), as a phone of 390 × 844 page
// pixels at pixel ratio 3. A whole game of two players through the microphone, a sound of
// one's own kept over a reload, a refused microphone, offline start, a start where the browser
// grants little memory, the words shown where the game cannot play, and the scores against the
// desktop; the game's own input handling (density changes, key bursts, a phone's keyboard) in
// Chromium. A test an engine cannot run says why in one line.
// Usage: node run.mjs SITE_DIR SHOTS_DIR [DESKTOP_SCORE_TOOL SOUNDS_DIR]
//   SOUNDALIKE_ENGINES=chromium,firefox,webkit  the engines (default: every one installed)
//   SOUNDALIKE_BROWSER_TEST=NAME,...             the tests by name (`all`: with the measurements)
//   SOUNDALIKE_EVERY_ENGINE=1                    every test in every engine (by default Firefox
//                                                and WebKit run those marked everyEngine)
//   SOUNDALIKE_CPU_SLOWDOWN=4                    Chromium plays on a CPU four times slower
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { cores, open, picture, run, runAll, serve, test, writeWav } from './harness.mjs';
import { startTests } from './start.mjs';
import { fitTest } from './fit.mjs';
import { secondTab } from './locks.mjs';
import { captureTests, microphoneFiles } from './capture.mjs';

const [site, shots, scoreTool, soundsDir] = process.argv.slice(2);
fs.mkdirSync(shots, { recursive: true });
const url = await serve(site);

// A two-tone call, 1.5 s, that the fake microphone plays over and over.
const micFile = path.join(shots, 'microphone.wav');
writeWav(micFile, 1.5, (t) => {
  const f = t % 0.75 < 0.3 ? 660 : 520;
  const env = Math.min(1, (t % 0.75) * 40) * Math.max(0, 1 - (t % 0.75) / 0.5);
  return 12000 / 32767 * env * Math.sin(2 * Math.PI * f * t);
});
const microphone = { microphone: micFile };
// What differs by engine, run in Firefox and WebKit too: the game by taps, the storage over a
// reload, the offline start, a steady take, the start with little memory.
const everyEngine = { everyEngine: true };
// Tests of the game's own handling, which is the same code in every engine.
const chromiumOnly = { engines: ['chromium'], why: "the game's own input handling, the same in every engine: checked in chromium" };

test('whole-game', async ({ context, page, game }) => {
  const firstLoad = await open(page, game);
  console.log(`     first page drawn ${firstLoad} ms after the page was asked for`);
  await picture(page, 'main');
  await game.playGame(['Ann', 'Bob'], 'Animals', ['Cow Moo'], 2500, (name) => picture(page, name));
  await game.waitFor('changeState', '', 60000);
  await page.waitForTimeout(2000);
  await picture(page, 'results');
  const scores = (await game.texts()).filter((t) => /%$/.test(t));
  console.log(`     turn scores: ${scores.join(', ')}`);
  if (scores.length !== 2) throw new Error('the results show ' + scores.length + ' scores');
  if (!scores.every((s) => parseFloat(s) > 0)) throw new Error('an imitation scored 0: the take held nothing');
  await game.tap('changeState');
  await game.waitFor('backToHomeCat', '', 30000);
  await page.waitForTimeout(2000);
  await picture(page, 'final');
  await game.tap('backToHomeCat');
  await game.waitFor('setMenu', 'Play', 20000);
}, { ...microphone, ...everyEngine });

test('four-players-frames', async ({ context, page, game }) => {
  await open(page, game);
  await game.setAccuracy('Detailed');
  await game.playGame(['Ann', 'Bob', 'Cid', 'Dee'], 'Vehicles', 1, 1500);
  await game.waitFor('changeState', '', 60000);
  const stats = Object.fromEntries((await page.evaluate(() => soundalikeFrameStats()))
    .trim().split('\n').map((l) => l.split(' ')).map(([k, v]) => [k, parseFloat(v)]));
  const ratio = (await game.map()).pixelRatio;
  console.log(`     drawn at ${ratio} canvas pixels per page pixel (the phone has 3)`);
  console.log(`     frames: ${stats.fps} fps overall, longest ${stats.longest_frame_ms} ms; ` +
              `while scoring ${stats.busy_fps} fps over ${stats.busy_frames} frames, longest ${stats.busy_longest_frame_ms} ms`);
  if (!(stats.busy_frames > 0)) throw new Error('no frame ran while the turns were scored');
  // The target holds for a phone or a desktop machine; a two-core test runner shares its cores
  // between the browser, its software renderer and the scoring, and only reports the figure.
  if (cores >= 4 && stats.busy_fps < 50) throw new Error('the page ran ' + stats.busy_fps + ' fps while scoring');
}, microphone);

test('own-sound-kept', async ({ context, page, game }) => {
  await open(page, game);
  await game.tap('setMenu', 'Categories');
  await game.tap('addCat');
  await game.tap('editPage', 'Untitled');
  await game.tap('enablePopDelayed');
  await page.waitForTimeout(600);
  await game.type('inputReciever', 'Birds');
  await game.tap('saveCatName');
  await game.tap('disablePop');
  await game.tap('addOne');
  const nameField = await game.until(async () => (await game.controls()).find((c) => c.kind === 'input' && c.path.includes('changesUI')),
                                     5000, 'the name field of the sound popup');
  await game.type(nameField.name, 'Whistle');
  await game.tap('recordCat');
  await game.until(() => game.capturing(), 10000, 'the microphone to open');
  await page.waitForTimeout(1500);
  await game.tap('recordCat');
  await game.until(async () => !(await game.capturing()), 5000, 'the recording to end');
  await game.tap('saveAndCloseEditablePopUp');
  // The page is rebuilt after a save: meanwhile its controls show that they wait.
  for (const name of ['exitSub', 'addOne']) {
    const c = await game.find(name);
    if (!c || c.enabled !== false) throw new Error(name + ' looks pressable while the page is rebuilt');
  }
  await page.waitForTimeout(1500);
  await game.until(() => page.evaluate(() => window.soundalikePersisted && soundalikePersisted()), 10000,
                   'the browser storage to be written');
  await page.reload();
  await game.waitFor('setMenu', 'Play', 60000);
  await game.tap('setMenu', 'Categories');
  await game.tap('editPage', 'Birds');
  await game.waitForText('Whistle', true, 10000);
  await picture(page, 'own-sound-after-reload');
  const files = await page.evaluate(() => Module.FS.readdir('/data/sounds').filter((f) => f.endsWith('.wav')));
  if (files.length !== 1) throw new Error('the data folder holds ' + files.length + ' recordings');
  const size = await page.evaluate((f) => Module.FS.stat('/data/sounds/' + f).size, files[0]);
  if (size <= 44) throw new Error('the kept recording is empty');
}, { ...microphone, ...everyEngine });

// A slow device draws fewer pixels from some moment on; a tap made just before that moment
// still lands where the finger was.
test('density-change-during-tap', async ({ context, page, game }) => {
  await context.addInitScript(() => { window.soundalikePixelRatio = 3; });
  await open(page, game);
  await page.waitForTimeout(300);
  const map = await game.map();
  if (map.pixelRatio !== 3) throw new Error('the page draws at ' + map.pixelRatio + ', not at the 3 it was given');
  // The press and the change of density arrive before the same frame.
  const c = game.pick(map, 'setMenu', 'Categories');
  const at = { x: (c.x + c.width / 2) / map.pixelRatio, y: (c.y + c.height / 2) / map.pixelRatio };
  const mouse = (types, ratio) => page.evaluate(({ types, at, ratio }) => {
    if (ratio) window.soundalikePixelRatio = ratio;
    const canvas = document.getElementById('canvas'), box = canvas.getBoundingClientRect();
    for (const type of types)
      canvas.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0,
        buttons: type === 'mouseup' ? 0 : 1, clientX: box.left + at.x, clientY: box.top + at.y }));
  }, { types, at, ratio });
  await mouse(['mousemove', 'mousedown'], 1);
  await page.waitForTimeout(150);
  await mouse(['mousemove', 'mouseup']);
  await game.waitFor('addCat', '', 10000);
  await game.until(async () => (await game.map()).pixelRatio === 1, 10000, 'the page to draw fewer pixels');
}, chromiumOnly);

// Keys that arrive together before one frame (a slow frame, a fast typist) all count, in order,
// each with the keys that were held when it came.
test('keys-in-a-burst', async ({ page, game }) => {
  await open(page, game);
  await game.tap('setMenu', 'Play');
  await game.type('countField', '12');
  await game.tap('countField');
  // Ctrl+A, Backspace, 7 and Enter, all in one go before the next frame.
  await page.evaluate(() => {
    const field = document.getElementById('keyboard');
    const key = (type, keyCode, ctrlKey = false) =>
      field.dispatchEvent(new KeyboardEvent(type, { keyCode, ctrlKey, bubbles: true, cancelable: true }));
    key('keydown', 17, true); key('keydown', 65, true); key('keyup', 65, true); key('keyup', 17);
    key('keydown', 8); key('keyup', 8);
    field.value = '7';
    field.dispatchEvent(new InputEvent('input', { bubbles: true }));
    key('keydown', 13); key('keyup', 13);
  });
  let held = '';
  await game.until(async () => (held = (await game.find('countField')).label) === '7', 3000,
                   'the field to hold what was typed')
    .catch((e) => { throw new Error(e.message + ' (it holds "' + held + '")'); });
}, chromiumOnly);

// A phone's keyboard composes a word letter by letter and deletes through the text field
// itself: the name comes out once, as typed.
test('phone-keyboard', async ({ page, game }) => {
  await open(page, game);
  await game.tap('setMenu', 'Play');
  await game.type('countField', '2');
  await game.tap('validateNumOfPlayers');
  await game.waitFor('playerName');
  await page.waitForTimeout(400);
  // The keyboard comes up from the tap itself (iOS shows it for no later focus): with the
  // game's frames stopped, the tap alone focuses the page's field.
  const map = await game.map();
  await page.evaluate(() => Module.pauseMainLoop());
  await game.touch(map, game.pick(map, 'playerName'));
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  await page.evaluate(() => Module.resumeMainLoop());
  if (focused !== 'keyboard') throw new Error('the tap on the name field did not bring up the keyboard');
  await game.until(async () => (await game.map()).controls.some((c) => c.kind === 'input'), 3000, 'the field');
  await page.waitForTimeout(300);
  const cdp = await page.cdp();
  for (const word of ['A', 'An', 'Ann']) {
    await cdp.send('Input.imeSetComposition', { text: word, selectionStart: word.length, selectionEnd: word.length });
    await page.waitForTimeout(120);
  }
  await cdp.send('Input.insertText', { text: 'Ann' });
  await page.waitForTimeout(120);
  // The keyboard's delete key takes the last letter out of the field; then an e.
  await page.evaluate(() => {
    const field = document.getElementById('keyboard');
    field.value = field.value.slice(0, -1);
    field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'deleteContentBackward' }));
  });
  await page.waitForTimeout(120);
  await cdp.send('Input.insertText', { text: 'e' });
  await page.waitForTimeout(120);
  await page.keyboard.press('Enter');
  let held = '';
  await game.until(async () => (held = (await game.find('playerName'))?.label ?? '') === 'Ane' ||
                   !(await game.find('playerName')), 3000, 'the name to be entered')
    .catch((e) => { throw new Error(e.message + ' (the field holds "' + held + '")'); });
  if (held !== 'Ane') throw new Error('the name came out as "' + held + '"');
}, { needs: ['ime'] });

test('microphone-refused', async ({ page, game }) => {
  await open(page, game);
  await game.tap('setMenu', 'Categories');
  await game.tap('editPage', 'Animals');
  await game.tap('addOne');
  await game.tap('recordCat');
  await game.waitForText('No microphone found', true, 15000);
  await picture(page, 'microphone-refused');
}, { refuseMicrophone: true });

test('offline-start', async ({ context, page, game }) => {
  await open(page, game);
  await page.evaluate(async () => {
    const reg = await navigator.serviceWorker.ready;
    return !!reg.active;
  });
  await game.until(() => page.evaluate(async () => (await caches.keys()).length > 0 &&
      (await (await caches.open((await caches.keys())[0])).keys()).length >= 8), 30000, 'the site to be cached');
  await context.setOffline(true);
  await page.reload();
  await game.waitFor('setMenu', 'Play', 60000);
  await picture(page, 'offline');
}, everyEngine);

// Starting, updating, keeping the recordings, staying awake, installing (start.mjs); every page
// fits every phone (fit.mjs); a second tab (locks.mjs). They use what only Chromium's driver
// offers (its DevTools protocol, pages of one context side by side, viewport changes).
const siteDir = path.resolve(site);
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const driverOnly = { engines: ['chromium'], why: "it uses what only Chromium's driver offers" };
for (const [name, body, args] of startTests({ url, siteDir, chromiumPath, microphone, picture }))
  test(name, body, { ...args, ...driverOnly });
test('fit', fitTest({ url, shots }), { ...microphone, ...driverOnly, timeout: 900000 });
test('second-tab', secondTab(url), driverOnly);

// The microphone's takes read back from the storage (capture.mjs), in every engine.
const microphoneSounds = microphoneFiles(shots);
// WebKitGTK itself loses blocks of the harness's microphone (a stream played from a file in a
// sound context of its own): a bare AudioWorklet fed by that stream, with none of the game's
// code, shows the same steps (6 in 4 s of the chord, up to 0.43).
const streamSteps = { webkit: "WebKitGTK loses blocks of the harness's file microphone before the game sees them" };
for (const { name, microphone: sound, body } of captureTests(url))
  test(name, body, { microphone: microphoneSounds[sound], failsIn: streamSteps, everyEngine: name === 'capture-chord' });

// A phone's browser may grant a shared memory of a few hundred megabytes only (iOS Safari
// refuses larger maxima with "Out of memory", and may keep a page's memory over a reload):
// the game asks for little enough to start in a page whose WebAssembly.Memory refuses a
// shared maximum over 600 MB, and starts so ten times in a row.
function grantLittleMemory(limit) {
  limit = Number(sessionStorage.getItem('soundalike-test-memory')) || limit; // set by the test
  const Native = WebAssembly.Memory;
  window.soundalikeMemoryAsked = [];
  const Limited = function Memory(descriptor) {
    const maximum = (descriptor.maximum ?? descriptor.initial) * 65536;
    window.soundalikeMemoryAsked.push({ maximum, shared: !!descriptor.shared });
    if (descriptor.shared && maximum > limit) throw new RangeError('Out of memory');
    return new Native(descriptor);
  };
  Limited.prototype = Native.prototype;
  WebAssembly.Memory = Limited;
}
const memoryLimit = 600 * 1024 * 1024;

test('little-memory', async ({ context, page, game }) => {
  await context.addInitScript(grantLittleMemory, memoryLimit);
  const times = [await open(page, game)];
  for (let i = 0; i < 10; ++i) {
    const t0 = Date.now();
    await page.reload();
    await game.waitFor('setMenu', 'Play', 60000).catch(async (e) => {
      const shown = await page.evaluate(() => document.getElementById('status-text').textContent).catch(() => '?');
      throw new Error(`reload ${i + 1}: ${e.message} (the page says "${shown}")`);
    });
    times.push(Date.now() - t0);
  }
  const asked = await page.evaluate(() => window.soundalikeMemoryAsked);
  const shared = asked.filter((m) => m.shared);
  if (!shared.length) throw new Error('the page made no shared memory (the wrapper saw nothing)');
  console.log(`     shared maximum ${(shared[0].maximum / 2 ** 20).toFixed(0)} MB; ` +
              `started 11 times, each in ${Math.min(...times)}–${Math.max(...times)} ms`);
  // The words the page shows when the browser refuses it all the same.
  // (Set in the page: a service worker may serve the page as first loaded, scripts and all.)
  await page.evaluate((limit) => sessionStorage.setItem('soundalike-test-memory', String(limit)), 64 * 1024 * 1024);
  await page.reload();
  await page.waitForFunction(() => /could not start: the browser did not give it the memory/.test(
    document.getElementById('status-text').textContent), null, { timeout: 15000 });
}, { ...microphone, ...everyEngine, timeout: 360000 });

// The program's memory at its largest, in a game of nine at Detailed of sounds of 10 s (a
// recorded original of 10 s, nine takes of the round's full 10 s): the figure the shared
// memory's maximum is set from (platform/web/CMakeLists.txt).
function keepMemories() {
  const Native = WebAssembly.Memory;
  window.soundalikeMemories = [];
  const Kept = function Memory(descriptor) {
    const m = new Native(descriptor);
    window.soundalikeMemories.push(m);
    return m;
  };
  Kept.prototype = Native.prototype;
  WebAssembly.Memory = Kept;
}
test('memory-peak', async ({ context, page, game }) => {
  await context.addInitScript(keepMemories);
  await open(page, game);
  const size = () => page.evaluate(() => Math.max(...window.soundalikeMemories.map((m) => m.buffer.byteLength)));
  const atStart = await size();
  await game.tap('setMenu', 'Categories');
  await game.tap('addCat');
  await game.tap('editPage', 'Untitled');
  await game.tap('enablePopDelayed');
  await page.waitForTimeout(600);
  await game.type('inputReciever', 'Long');
  await game.tap('saveCatName');
  await game.tap('disablePop');
  await game.tap('addOne');
  const nameField = await game.until(async () => (await game.controls()).find((c) => c.kind === 'input' && c.path.includes('changesUI')),
                                     5000, 'the name field of the sound popup');
  await game.type(nameField.name, 'Ten');
  await game.tap('recordCat');
  await game.until(() => game.capturing(), 10000, 'the microphone to open');
  await page.waitForTimeout(10500);
  if (await game.capturing()) await game.tap('recordCat');
  await game.until(async () => !(await game.capturing()), 5000, 'the recording to end');
  await game.tap('saveAndCloseEditablePopUp');
  await page.waitForTimeout(1000);
  await game.tap('exitSub').catch(() => {});
  await game.tap('exitCat').catch(() => {});
  await game.waitFor('setMenu', 'Play', 10000);
  await game.setAccuracy('Detailed');
  const players = ['Ann', 'Bob', 'Cid', 'Dee', 'Eve', 'Fay', 'Gus', 'Hal', 'Ivy'];
  await game.playGame(players, 'Long', 1, 9000); // the round's takes end at 10 s; the tap takes 0.5 s
  await game.waitFor('changeState', '', 120000);
  await page.waitForTimeout(2000);
  const peak = await size();
  const scores = (await game.texts()).filter((t) => /%$/.test(t));
  console.log(`     memory: ${(atStart / 2 ** 20).toFixed(0)} MB at the start, ${(peak / 2 ** 20).toFixed(0)} MB ` +
              `after a game of ${players.length} at Detailed with takes of 10 s (${scores.length} scores)`);
}, { ...microphone, measure: true, timeout: 600000 });

// A browser that cannot play says what it lacks and what to try, within a few seconds: an
// http:// address that is not this machine's (no secure context), no WebGL 2, no AudioWorklet.
function takeAwayFeature() {
  const lack = new URLSearchParams(location.search).get('lack');
  if (lack === 'webgl2') {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
    };
  }
  if (lack === 'worklet') delete window.AudioWorkletNode;
}
async function cannotPlayWithin(page, address, words, ms) {
  const t0 = Date.now();
  await page.goto(address);
  const text = () => page.evaluate(() => document.getElementById('status-text').textContent);
  await page.waitForFunction((w) => new RegExp(w).test(document.getElementById('status-text').textContent), words.source, { timeout: ms })
    .catch(async () => { throw new Error(`after ${ms} ms the page at ${address} says "${await text()}"`); });
  const shown = await text();
  console.log(`     after ${Date.now() - t0} ms: "${shown}"`);
  return shown;
}
const insecureHost = 'soundalike.test';
test('cannot-play', async ({ context, page }) => {
  await context.addInitScript(takeAwayFeature);
  const port = new URL(run.url).port;
  const cases = [
    [`http://${insecureHost}:${port}/`, /cannot play in this browser: it has no secure connection.*https:\/\//],
    [run.url + '?lack=webgl2', /cannot play in this browser: it has no WebGL 2 graphics.*another browser/],
    [run.url + '?lack=worklet', /cannot play in this browser: it has no sound recording through an AudioWorklet.*another browser/],
  ];
  for (const [address, words] of cases) await cannotPlayWithin(page, address, words, 5000);
}, { engines: ['chromium'], why: 'the words come from the page, the same in every engine; webkit has its own case',
     args: [`--host-resolver-rules=MAP ${insecureHost} 127.0.0.1`] });

// WebKit without SharedArrayBuffer (Safari on a page that is not cross-origin isolated).
test('cannot-play-no-shared-memory', async ({ page }) => {
  await cannotPlayWithin(page, run.url, /cannot play in this browser: .*SharedArrayBuffer.*another browser/, 5000);
}, { engines: ['webkit'], why: 'only WebKit can be started without SharedArrayBuffer', sharedMemory: false, everyEngine: true });

// The desktop's scores, worked out once for every engine.
const desktopScores = new Map();
function desktopScore(accuracy, a, b) {
  const key = [accuracy, a, b].join(' ');
  if (!desktopScores.has(key))
    desktopScores.set(key, parseFloat(execFileSync(scoreTool, ['--accuracy', accuracy, path.join(soundsDir, a), path.join(soundsDir, b)]).toString()));
  return desktopScores.get(key);
}

if (scoreTool && soundsDir) {
  test('same-scores', async ({ page }) => {
    await page.goto(run.url);
    await page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 60000 });
    const wavs = fs.readdirSync(soundsDir).filter((f) => f.endsWith('.wav')).sort();
    for (const f of wavs)
      await page.evaluate(([name, base64]) => {
        try { Module.FS.mkdir('/pairs'); } catch {}
        Module.FS.writeFile('/pairs/' + name, Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
      }, [f, fs.readFileSync(path.join(soundsDir, f)).toString('base64')]);
    // Every pair within a category and every sound against itself, at Standard; every sound
    // against itself and its neighbour at the two other accuracies.
    const jobs = [];
    const category = (f) => f.split('-')[0];
    for (const a of wavs) for (const b of wavs)
      if (category(a) === category(b)) jobs.push([a, b, 'standard']);
    for (const [i, a] of wavs.entries())
      for (const accuracy of ['basic', 'detailed'])
        jobs.push([a, a, accuracy], [a, wavs[(i + 1) % wavs.length], accuracy]);
    let worst = 0, pairs = 0;
    for (const [a, b, accuracy] of jobs) {
      const desktop = desktopScore(accuracy, a, b);
      const web = await page.evaluate((args) => Module.UTF8ToString(Module.ccall('soundalike_score', 'number', ['string'], [args.join('\n')])),
                                      ['--accuracy', accuracy, '/pairs/' + a, '/pairs/' + b]);
      const [status, value] = web.split('\n');
      if (status !== '0') throw new Error(`the web build could not score ${a} against ${b}: ${web}`);
      const difference = Math.abs(parseFloat(value) - desktop);
      if (difference > worst) worst = difference;
      if (difference > 0.01) console.log(`     ${a} against ${b} (${accuracy}): desktop ${desktop}, web ${value}`);
      pairs++;
    }
    console.log(`     ${pairs} pairs: largest difference from the desktop ${worst.toFixed(4)}`);
    if (worst > 0.01) throw new Error('the scores differ by ' + worst);
    // A turn of 10 s against 10 s at the finest accuracy, timed in the page.
    const ms = await page.evaluate(() => {
      const rate = 44100, n = rate * 10;
      const wav = (f) => {
        const b = new DataView(new ArrayBuffer(44 + n * 2));
        const s = (o, t) => [...t].forEach((c, i) => b.setUint8(o + i, c.charCodeAt(0)));
        s(0, 'RIFF'); b.setUint32(4, 36 + n * 2, true); s(8, 'WAVE'); s(12, 'fmt ');
        b.setUint32(16, 16, true); b.setUint16(20, 1, true); b.setUint16(22, 1, true);
        b.setUint32(24, rate, true); b.setUint32(28, rate * 2, true); b.setUint16(32, 2, true);
        b.setUint16(34, 16, true); s(36, 'data'); b.setUint32(40, n * 2, true);
        for (let i = 0; i < n; ++i) b.setInt16(44 + i * 2, Math.round(8000 * Math.sin(2 * Math.PI * f(i / rate) * i / rate)), true);
        return new Uint8Array(b.buffer);
      };
      Module.FS.writeFile('/pairs/long-a.wav', wav((t) => 300 + 40 * t));
      Module.FS.writeFile('/pairs/long-b.wav', wav((t) => 320 + 35 * t));
      const t0 = performance.now();
      Module.ccall('soundalike_score', 'number', ['string'], [['--accuracy', 'detailed', '--no-trim', '/pairs/long-a.wav', '/pairs/long-b.wav'].join('\n')]);
      return performance.now() - t0;
    });
    console.log(`     a 10 s against 10 s turn at Detailed took ${ms.toFixed(0)} ms in the page`);
    if (cores >= 4 && ms > 1000) throw new Error('the turn took longer than a second');
  });
}

await runAll(site, shots);
