// The browser tests' runner: one set of tests (registered with `test`), played in every engine
// a phone has, each test in a fresh browser of its engine. engines/ holds a small driver per
// engine behind the same page (engines/page.mjs); server.mjs serves the site.
//
// A test's body gets { context, page, game, log, engine }; its options:
//   microphone        a WAV file that the microphone plays
//   refuseMicrophone  the browser refuses the microphone
//   engines, why      the engines it runs in, and why it runs in no other
//   everyEngine       true: Firefox and WebKit run it too; a test without it runs there only
//                     when named or with SOUNDALIKE_EVERY_ENGINE=1 (a two-core machine's time
//                     is kept for what differs by engine: the rest is the game's own code)
//   failsIn           {engine: why}: a known fault of that engine's set-up, not of the game's;
//                     it runs there only when named or with SOUNDALIKE_EVERY_ENGINE=1
//   needs             what an engine must offer (ime, cpuThrottle, refuseMicrophone)
//   sharedMemory      false: WebKit started without SharedArrayBuffer
//   args, prefs       Chromium's flags, Firefox's preferences
//   timeout           in ms (default 4 minutes)
//   measure           a measurement: run only when named, or with SOUNDALIKE_BROWSER_TEST=all
// SOUNDALIKE_BROWSER_TEST may name several tests, with commas between.
// A list of Chromium flags in place of the options is read for the fake or refused microphone.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { WebGame } from './driver.mjs';
import chromium from './engines/chromium.mjs';
import firefox from './engines/firefox.mjs';
import webkit from './engines/webkit.mjs';
import { startSoundServer } from './engines/sound-server.mjs';
import { startDisplay } from './engines/xvfb.mjs';
import { SiteServer } from './server.mjs';

export const engines = [chromium, firefox, webkit];
export const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;

const tests = [];
export function test(name, body, options = {}) {
  if (Array.isArray(options)) {
    const flags = options;
    const file = flags.map((f) => /^--use-file-for-fake-audio-capture=(.*)$/.exec(f)).find(Boolean);
    options = { microphone: file ? file[1] : undefined, refuseMicrophone: flags.includes('--deny-permission-prompts'),
                args: flags.filter((f) => !/fake|deny-permission-prompts/.test(f)) };
  }
  tests.push({ name, body, options });
}

// The bytes of a WAV file of 16-bit mono samples at 44.1 kHz.
export function wavBytes(samples) {
  const rate = 44100, n = samples.length, data = Buffer.alloc(44 + n * 2);
  data.write('RIFF', 0); data.writeUInt32LE(36 + n * 2, 4); data.write('WAVE', 8);
  data.write('fmt ', 12); data.writeUInt32LE(16, 16); data.writeUInt16LE(1, 20);
  data.writeUInt16LE(1, 22); data.writeUInt32LE(rate, 24); data.writeUInt32LE(rate * 2, 28);
  data.writeUInt16LE(2, 32); data.writeUInt16LE(16, 34); data.write('data', 36);
  data.writeUInt32LE(n * 2, 40);
  for (let i = 0; i < n; ++i)
    data.writeInt16LE(Math.round(32767 * Math.max(-1, Math.min(1, samples[i]))), 44 + i * 2);
  return data;
}

// A WAV file of 16-bit mono samples at 44.1 kHz, from a function of the time in seconds.
export function writeWav(file, seconds, sample) {
  const n = Math.round(44100 * seconds);
  fs.writeFileSync(file, wavBytes(Array.from({ length: n }, (_, i) => sample(i / 44100))));
}

// What the test that runs now has: the site's address, where its pictures go.
export const run = { url: '', shots: '', engine: '' };
let shot = 0;
export const picture = (page, name) =>
  page.screenshot({ path: path.join(run.shots, `${String(++shot).padStart(2, '0')}-${name}.png`) });

// Opens the game and waits for its main page; returns how long that took.
export async function open(page, game) {
  const t0 = Date.now();
  await page.goto(run.url);
  await game.waitFor('setMenu', 'Play', 60000);
  return Date.now() - t0;
}

function skipReason(t, engine, named) {
  const every = process.env.SOUNDALIKE_EVERY_ENGINE === '1';
  const fails = (t.options.failsIn || {})[engine.name];
  if (fails && !named && !every) return fails + ' (run it by name to see)';
  if (t.options.engines && !t.options.engines.includes(engine.name))
    return t.options.why || `runs in ${t.options.engines.join(' and ')} only`;
  if (!t.options.everyEngine && engine.name !== 'chromium' && !every && !named)
    return 'checked in chromium (its name or SOUNDALIKE_EVERY_ENGINE=1 runs it here)';
  const needs = [...(t.options.needs || []), ...(t.options.refuseMicrophone ? ['refuseMicrophone'] : [])];
  for (const need of needs) if (engine.lacks[need]) return engine.lacks[need];
  return null;
}

const withTimeout = (promise, ms, what) => {
  let timer;
  return Promise.race([promise, new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms / 1000} s`)), ms);
  })]).finally(() => clearTimeout(timer));
};

// Serves the site (server.mjs) for every test; returns its address.
let server = null;
export async function serve(site) {
  server = await new SiteServer(site).start();
  run.url = server.url;
  return run.url;
}

// Runs every registered test in every chosen engine; exits with the outcome.
export async function runAll(site, shotsRoot) {
  fs.mkdirSync(shotsRoot, { recursive: true });
  if (!server) await serve(site);
  const wanted = process.env.SOUNDALIKE_ENGINES ? process.env.SOUNDALIKE_ENGINES.split(',') : null;
  const only = process.env.SOUNDALIKE_BROWSER_TEST;
  for (const name of wanted || []) if (!engines.some((e) => e.name === name)) throw new Error('no engine ' + name);
  let display = null, sound = null;
  let passed = 0, failed = 0, skipped = 0;
  for (const engine of engines) {
    if (wanted && !wanted.includes(engine.name)) continue;
    if (!engine.available()) {
      console.log(`skip [${engine.name}] every test: the browser is not installed (scripts/install-deps.sh)`);
      skipped++;
      continue;
    }
    if (engine.needsDisplay && !display) {
      display = await startDisplay();
      process.env.DISPLAY = display.display;
    }
    if (engine.needsSoundServer && !sound) {
      sound = await startSoundServer();
      process.env.PULSE_SERVER = sound.server;
    }
    const started = Date.now();
    let announced = false;
    run.engine = engine.name;
    run.shots = path.join(shotsRoot, engine.name);
    fs.mkdirSync(run.shots, { recursive: true });
    shot = 0;
    const skips = new Map(); // why: the tests skipped for it, told once per engine
    for (const t of tests) {
      if (only ? only !== 'all' && !only.split(',').includes(t.name) : t.options.measure) continue;
      const reason = skipReason(t, engine, !!only && only.split(',').includes(t.name));
      if (reason) {
        skips.set(reason, [...(skips.get(reason) || []), t.name]);
        skipped++;
        continue;
      }
      server.reset();
      const log = [];
      const t0 = Date.now();
      let session = null;
      try {
        session = await withTimeout(engine.open(server, { ...t.options, log }), 60000, 'starting ' + engine.name);
        if (!announced) { console.log(`     ${engine.name}: ${session.version}`); announced = true; }
        const { page, context } = session;
        await withTimeout(t.body({ context, page, game: new WebGame(page), log, engine: engine.name }),
                          t.options.timeout || 240000, 'the test');
        console.log(`ok   [${engine.name}] ${t.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
        passed++;
      } catch (e) {
        failed++;
        console.log(`FAIL [${engine.name}] ${t.name}: ${e.message}`);
        if (session) await withTimeout(session.page.screenshot({ path: path.join(run.shots, `failed-${t.name}.png`) }), 10000, 'a picture').catch(() => {});
        console.log(log.slice(-20).map((l) => '  | ' + l).join('\n'));
      }
      if (session) await withTimeout(session.close(), 20000, 'closing the browser').catch(() => {});
    }
    for (const [why, names] of skips) console.log(`skip [${engine.name}] ${names.join(', ')}: ${why}`);
    console.log(`     ${engine.name}: ${((Date.now() - started) / 1000).toFixed(0)} s`);
  }
  if (display) display.stop();
  if (sound) await sound.stop();
  await server.stop();
  console.log(`browser: ${passed} passed, ${failed} failed, ${skipped} skipped`);
  process.exit(failed ? 1 : 0);
}
