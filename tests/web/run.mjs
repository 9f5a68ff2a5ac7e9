// The browser tests of the web build, in Debian's Chromium as a phone (390 × 844 at pixel
// ratio 3, touch): a whole game of two players through the microphone, a sound of one's own
// kept over a reload, a refused microphone, offline start, and the scores against the desktop.
// Usage: node run.mjs SITE_URL SHOTS_DIR [DESKTOP_SCORE_TOOL SOUNDS_DIR]
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { WebGame } from './driver.mjs';
import { startTests } from './start.mjs';
import { fitTest } from './fit.mjs';
import { secondTab } from './locks.mjs';
import { captureTests, microphoneFiles } from './capture.mjs';

const [url, shots, scoreTool, soundsDir] = process.argv.slice(2);
fs.mkdirSync(shots, { recursive: true });
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;

// A two-tone call, 1.5 s, that the fake microphone plays over and over.
function writeMicrophoneWav(file) {
  const rate = 44100, n = Math.round(rate * 1.5);
  const data = Buffer.alloc(44 + n * 2);
  data.write('RIFF', 0); data.writeUInt32LE(36 + n * 2, 4); data.write('WAVE', 8);
  data.write('fmt ', 12); data.writeUInt32LE(16, 16); data.writeUInt16LE(1, 20);
  data.writeUInt16LE(1, 22); data.writeUInt32LE(rate, 24); data.writeUInt32LE(rate * 2, 28);
  data.writeUInt16LE(2, 32); data.writeUInt16LE(16, 34); data.write('data', 36);
  data.writeUInt32LE(n * 2, 40);
  for (let i = 0; i < n; ++i) {
    const t = i / rate, f = t % 0.75 < 0.3 ? 660 : 520;
    const env = Math.min(1, (t % 0.75) * 40) * Math.max(0, 1 - (t % 0.75) / 0.5);
    data.writeInt16LE(Math.round(12000 * env * Math.sin(2 * Math.PI * f * t)), 44 + i * 2);
  }
  fs.writeFileSync(file, data);
}

const micFile = path.join(shots, 'microphone.wav');
writeMicrophoneWav(micFile);
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const baseArgs = ['--no-sandbox', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
let failures = 0;

const only = process.env.SOUNDALIKE_BROWSER_TEST; // one test by name, when set
async function test(name, body, launchArgs = []) {
  if (only && only !== name) return;
  const browser = await chromium.launch({ executablePath: chromiumPath, args: [...baseArgs, ...launchArgs] });
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  // SOUNDALIKE_CPU_SLOWDOWN=4 plays the page on a CPU four times slower, as an old phone.
  const slowdown = Number(process.env.SOUNDALIKE_CPU_SLOWDOWN || 0);
  if (slowdown > 1)
    await (await context.newCDPSession(page)).send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  const started = Date.now();
  try {
    await body({ context, page, game: new WebGame(page), log });
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failures++;
    console.log(`FAIL ${name}: ${e.message}`);
    await page.screenshot({ path: path.join(shots, `failed-${name}.png`) }).catch(() => {});
    console.log(log.slice(-20).map((l) => '  | ' + l).join('\n'));
  }
  await browser.close();
}

const microphone = ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
                    `--use-file-for-fake-audio-capture=${micFile}`];
let shot = 0;
const picture = (page, name) => page.screenshot({ path: path.join(shots, `${String(++shot).padStart(2, '0')}-${name}.png`) });

async function open(page, game) {
  const t0 = Date.now();
  await page.goto(url);
  await game.waitFor('setMenu', 'Play', 60000);
  return Date.now() - t0;
}

await test('whole-game', async ({ context, page, game }) => {
  await context.grantPermissions(['microphone'], { origin: new URL(url).origin });
  const firstLoad = await open(page, game);
  console.log(`     first page drawn ${firstLoad} ms after the page was asked for`);
  await picture(page, 'main');
  await game.playGame(['Ann', 'Bob'], 'Animals', 1, 2500, (name) => picture(page, name));
  await game.waitFor('changeState', '', 60000);
  await page.waitForTimeout(2000);
  await picture(page, 'results');
  const scores = (await game.texts()).filter((t) => /%$/.test(t));
  console.log(`     turn scores: ${scores.join(', ')}`);
  if (scores.length !== 2) throw new Error('the results show ' + scores.length + ' scores');
  if (!scores.some((s) => parseFloat(s) > 0)) throw new Error('every imitation scored 0');
  await game.tap('changeState');
  await game.waitFor('backToHomeCat', '', 30000);
  await page.waitForTimeout(2000);
  await picture(page, 'final');
  await game.tap('backToHomeCat');
  await game.waitFor('setMenu', 'Play', 20000);
}, microphone);

await test('four-players-frames', async ({ context, page, game }) => {
  await context.grantPermissions(['microphone'], { origin: new URL(url).origin });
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

await test('own-sound-kept', async ({ context, page, game }) => {
  await context.grantPermissions(['microphone'], { origin: new URL(url).origin });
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
  const nameField = (await game.controls()).find((c) => c.kind === 'input' && c.path.includes('changesUI'));
  if (!nameField) throw new Error('no name field in the sound popup');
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
}, microphone);

// A slow device draws fewer pixels from some moment on; a tap made just before that moment
// still lands where the finger was.
await test('density-change-during-tap', async ({ context, page, game }) => {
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
});

// Keys that arrive together before one frame (a slow frame, a fast typist) all count, in order,
// each with the keys that were held when it came.
await test('keys-in-a-burst', async ({ page, game }) => {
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
});

// A phone's keyboard composes a word letter by letter and deletes through the text field
// itself: the name comes out once, as typed.
await test('phone-keyboard', async ({ context, page, game }) => {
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
  const cdp = await context.newCDPSession(page);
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
});

await test('microphone-refused', async ({ page, game }) => {
  await open(page, game);
  await game.tap('setMenu', 'Categories');
  await game.tap('editPage', 'Animals');
  await game.tap('addOne');
  await game.tap('recordCat');
  await game.waitForText('No microphone found', true, 15000);
  await picture(page, 'microphone-refused');
}, ['--deny-permission-prompts']);

await test('offline-start', async ({ context, page, game }) => {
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
});

// Starting, updating, keeping the recordings, staying awake, installing (start.mjs).
const siteDir = process.env.SOUNDALIKE_SITE || new URL('../../build-web/site/', import.meta.url).pathname;
for (const [name, body, args] of startTests({ url, siteDir, chromiumPath, microphone, picture }))
  await test(name, body, args);

// Every page fits every phone (tests/web/fit.mjs).
await test('fit', fitTest({ url, shots }), microphone);

await test('second-tab', secondTab(url));
const microphoneSounds = microphoneFiles(shots);
for (const { name, microphone: sound, body } of captureTests(url))
  await test(name, body, [...microphone.slice(0, 2), `--use-file-for-fake-audio-capture=${microphoneSounds[sound]}`]);

if (scoreTool && soundsDir) {
  await test('same-scores', async ({ page }) => {
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 60000 });
    const wavs = fs.readdirSync(soundsDir).filter((f) => f.endsWith('.wav')).sort();
    for (const f of wavs)
      await page.evaluate(([name, bytes]) => {
        try { Module.FS.mkdir('/pairs'); } catch {}
        Module.FS.writeFile('/pairs/' + name, new Uint8Array(bytes));
      }, [f, [...fs.readFileSync(path.join(soundsDir, f))]]);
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
      const desktop = parseFloat(execFileSync(scoreTool, ['--accuracy', accuracy, path.join(soundsDir, a), path.join(soundsDir, b)]).toString());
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

console.log(failures ? `${failures} browser test(s) failed` : 'every browser test passed');
process.exit(failures ? 1 : 0);
