// The browser tests of the microphone's capture: sounds of one's own recorded through the
// browser's microphone (a steady chord, a sweep) read back from the page's storage and checked
// for damage (lost or repeated blocks show as steps the signal cannot make, a level that sinks
// as voice processing would make it, a length that is not the time held), with the page's
// main thread running freely and stalled. A tap of the test's own, joined beside the capture's
// worklet, copies what the browser hands the capture: the kept take must be that, sample for
// sample, and a step already in it is the browser's (Chromium's fake microphone now and then
// hands out a silent 10 ms buffer, mostly among its first), told apart from the capture's. Also a game scored through the
// same capture, and a take ended by the page going out of sight.
//
// Each test names the sound its microphone plays (`microphone`: a key of microphoneFiles())
// and takes the harness's {context, page, game, log}.
import fs from 'node:fs';
import path from 'node:path';

import { wavBytes } from './harness.mjs';

const rate = 44100;
let site = '';
const chord = { amplitudes: [0.25, 0.25], frequencies: [440, 660] };
const sweep = { amplitude: 0.4, low: 200, high: 2000, seconds: 4 };

// A worklet that copies the first channel of what reaches it, block by block, into the shared
// memory it is sent: the frame count first, then the samples.
const copyingTap = (name) => `registerProcessor('${name}', class extends AudioWorkletProcessor {
    constructor() { super(); this.port.onmessage = (e) => {
      this.count = new Int32Array(e.data, 0, 1); this.samples = new Float32Array(e.data, 4); }; }
    process(inputs) {
      const block = inputs[0] && inputs[0][0];
      if (!this.samples || !block) return true;
      const at = Atomics.load(this.count, 0);
      if (at + block.length <= this.samples.length) {
        this.samples.set(block, at); Atomics.store(this.count, 0, at + block.length);
      }
      return true;
    } });`;
const takeTap = copyingTap('soundalike-test-tap'), heardTap = copyingTap('tap');

// Every sound loops without a seam: whole periods of both tones; a sweep up and down again
// whose phase ends on a whole cycle; noise has none to keep.
function chordSamples() {
  const n = rate * 2; // 880 and 1320 whole periods
  return Float32Array.from({ length: n }, (_, i) => chord.amplitudes.reduce(
    (sum, a, k) => sum + a * Math.sin(2 * Math.PI * chord.frequencies[k] * i / rate), 0));
}
function sweepSamples() {
  const n = rate * sweep.seconds, phase = new Float64Array(n);
  let p = 0;
  for (let i = 0; i < n; ++i) {
    phase[i] = p;
    const x = i / n, f = sweep.low + (sweep.high - sweep.low) * (x < 0.5 ? 2 * x : 2 - 2 * x);
    p += f / rate;
  }
  const whole = Math.round(p) / p;
  return Float32Array.from(phase, (q) => sweep.amplitude * Math.sin(2 * Math.PI * q * whole));
}
function noiseSamples() {
  let seed = 12345;
  const random = () => ((seed = (seed * 1103515245 + 12345) >>> 0) / 2 ** 32) * 2 - 1;
  return Float32Array.from({ length: rate * 2 }, () => 0.3 * random());
}

// The sounds a test's microphone may play, written into dir: {name: file}.
export function microphoneFiles(dir) {
  const files = {};
  for (const [name, make] of Object.entries({ chord: chordSamples, sweep: sweepSamples, noise: noiseSamples })) {
    files[name] = path.join(dir, `microphone-${name}.wav`);
    fs.writeFileSync(files[name], wavBytes(make()));
  }
  return files;
}

// The largest step from one sample to the next that each sound makes by itself (its largest
// slope), with room for the browser's rate conversion and 16-bit rounding.
const allowedStep = {
  chord: 1.3 * chord.amplitudes.reduce((s, a, k) => s + a * 2 * Math.PI * chord.frequencies[k] / rate, 0) + 0.004,
  sweep: 1.3 * sweep.amplitude * 2 * Math.PI * sweep.high / rate + 0.004,
};

// Page side, before the game starts: the sound contexts, the moments the capture starts
// delivering (the microphone's node joined to the capture's worklet) and stops, and a switch
// that makes the main thread stall for 300 ms every fifth frame.
function instrument(tap) {
  window.soundalikeTakeTimes = [];
  // A tap of our own beside the capture's worklet copies what the browser hands the capture,
  // block by block, into shared memory: {rate, memory} of each take, the frame count first.
  const tapModule = URL.createObjectURL(new Blob([tap], { type: 'text/javascript' }));
  const taps = new WeakMap(); // context: the promise of its tap's module
  const ready = new WeakSet(); // the contexts whose tap's module is loaded
  // Every sound context the page makes (the page's own wrapper extends this one).
  window.soundalikeContexts = [];
  const Native = window.AudioContext;
  window.AudioContext = class extends Native {
    constructor(...args) {
      super(...args);
      window.soundalikeContexts.push(this);
      taps.set(this, this.audioWorklet.addModule(tapModule).then(() => ready.add(this)));
    }
  };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (!(this instanceof MediaStreamAudioSourceNode && target instanceof AudioWorkletNode) ||
        target.soundalikeTestTap)
      return connect.call(this, target, ...rest);
    // The tap and the capture's worklet are joined together, so that both hear the same
    // blocks from the first on; the capture waits for the tap's module if need be.
    const context = this.context, source = this;
    const take = { delivered: { rate: context.sampleRate, memory: new SharedArrayBuffer(4 + 4 * Math.ceil(context.sampleRate) * 30) } };
    window.soundalikeTakeTimes.push(take);
    const join = () => {
      const node = new AudioWorkletNode(context, 'soundalike-test-tap', {
        numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [1],
        channelCount: 1, channelCountMode: 'explicit', channelInterpretation: 'speakers' });
      node.soundalikeTestTap = true;
      node.port.postMessage(take.delivered.memory);
      connect.call(node, context.destination); // silent; joined so that it is processed
      connect.call(source, node);
      connect.call(source, target, ...rest);
      take.delivering = performance.now();
    };
    if (ready.has(context)) join();
    else taps.get(context).then(join, () => { connect.call(source, target, ...rest); take.delivering = performance.now(); });
    return target;
  };
  let microphone;
  Object.defineProperty(window, 'soundalikeMicrophone', {
    configurable: true,
    get: () => microphone,
    set: (m) => {
      const stop = m.stop;
      m.stop = function () {
        const last = window.soundalikeTakeTimes[window.soundalikeTakeTimes.length - 1];
        if (last && last.stopped === undefined) last.stopped = performance.now();
        return stop.call(this);
      };
      microphone = m;
    },
  });
  window.soundalikeStall = false; // true, or how many ms
  let frames = 0, previous = 0;
  window.soundalikeLongestFrame = 0; // ms, the longest time between two frames
  const tick = (now) => {
    if (previous) window.soundalikeLongestFrame = Math.max(window.soundalikeLongestFrame, now - previous);
    previous = now;
    if (window.soundalikeStall && ++frames % 5 === 0) {
      const until = performance.now() + (window.soundalikeStall === true ? 300 : window.soundalikeStall);
      while (performance.now() < until) { /* the main thread is busy */ }
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

async function open(page, game) {
  await page.goto(site);
  await game.waitFor('setMenu', 'Play', 60000);
}

// Records a sound of one's own of about `ms` into the category (made when missing) and keeps
// it: returns the time the capture delivered, as the page measured it.
// `stop` ends the take (by default the record button).
async function recordOwnSound(page, game, category, name, ms, stall = false, stop = null) {
  await game.tap('setMenu', 'Categories');
  if (!(await game.find('editPage', category))) {
    await game.tap('addCat');
    await game.tap('editPage', 'Untitled');
    await game.tap('enablePopDelayed');
    await page.waitForTimeout(600);
    await game.type('inputReciever', category);
    await game.tap('saveCatName');
    await game.tap('disablePop');
  } else {
    await game.tap('editPage', category);
  }
  await game.tap('addOne');
  const nameField = await game.until(async () => (await game.controls()).find((c) => c.kind === 'input' && c.path.includes('changesUI')),
                                     5000, 'the name field of the sound popup');
  await game.type(nameField.name, name);
  await game.tap('recordCat');
  await game.until(() => game.capturing(), 10000, 'the microphone to open');
  const opened = Date.now();
  if (stall) await page.evaluate(() => { window.soundalikeStall = true; });
  await page.waitForTimeout(ms);
  await page.evaluate(() => { window.soundalikeStall = false; });
  const stopped = Date.now();
  await (stop ? stop() : game.tap('recordCat'));
  await game.until(async () => !(await game.capturing()), 5000, 'the recording to end');
  let times = await page.evaluate(() => {
    const last = window.soundalikeTakeTimes[window.soundalikeTakeTimes.length - 1];
    return last && { delivering: last.delivering, stopped: last.stopped };
  });
  // A page without our capture path: the time as the test held it.
  if (!times && process.env.SOUNDALIKE_CAPTURE_HELD) times = { delivering: opened, stopped };
  await game.tap('saveAndCloseEditablePopUp');
  await page.waitForTimeout(500);
  await game.until(() => page.evaluate(() => window.soundalikePersisted && soundalikePersisted()), 10000,
                   'the browser storage to be written');
  if (!times || !(times.stopped > times.delivering)) throw new Error('the page saw no take start and stop');
  return (times.stopped - times.delivering) / 1000;
}

// The recordings the page keeps in its storage (IndexedDB, as the page writes it), newest
// last: [{name, samples}] decoded from the 16-bit WAV files.
async function savedRecordings(page) {
  const files = await page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/data');
    request.onerror = () => reject(new Error('the storage cannot be opened'));
    request.onsuccess = () => {
      const db = request.result, out = [];
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) { resolve(out); return; }
        if (/\/sounds\/.*\.wav$/.test(c.key) && c.value.contents)
          out.push({ name: c.key, time: c.value.timestamp, bytes: Array.from(c.value.contents) });
        c.continue();
      };
      cursor.onerror = () => reject(new Error('the storage cannot be read'));
    };
  }));
  files.sort((a, b) => a.time - b.time);
  return files.map(({ name, bytes }) => {
    const b = Buffer.from(bytes);
    let at = 12, data = null, channels = 1, fileRate = 0;
    while (at + 8 <= b.length) {
      const id = b.toString('ascii', at, at + 4), size = b.readUInt32LE(at + 4);
      if (id === 'fmt ') { channels = b.readUInt16LE(at + 10); fileRate = b.readUInt32LE(at + 12); }
      if (id === 'data') { data = b.subarray(at + 8, at + 8 + size); break; }
      at += 8 + size + (size & 1);
    }
    if (!data || channels !== 1 || fileRate !== rate) throw new Error(`${name} is not a mono ${rate} Hz WAV`);
    const samples = new Float32Array(data.length >> 1);
    for (let i = 0; i < samples.length; ++i) samples[i] = data.readInt16LE(i * 2) / 32768;
    return { name, samples };
  });
}

// What the browser handed the capture's worklet in the last take, as the test's tap copied it:
// {rate, samples}, or null.
async function delivered(page) {
  const copied = await page.evaluate(() => {
    const last = window.soundalikeTakeTimes[window.soundalikeTakeTimes.length - 1];
    if (!last || !last.delivered) return null; // a page without our capture path
    const { rate, memory } = last.delivered;
    const count = Atomics.load(new Int32Array(memory, 0, 1), 0);
    const bytes = new Uint8Array(count * 4);
    bytes.set(new Uint8Array(memory, 4, count * 4));
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return { rate, base64: btoa(text) };
  });
  if (!copied) return null;
  const bytes = Buffer.from(copied.base64, 'base64');
  return { rate: copied.rate, samples: new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length >> 2) };
}

const rms = (s) => Math.sqrt(s.reduce((sum, v) => sum + v * v, 0) / Math.max(1, s.length));
const dB = (x) => 20 * Math.log10(Math.max(x, 1e-9));
const loud = 0.02;
const firstLoud = (s) => { let i = 0; while (i < s.length && Math.abs(s[i]) < loud) ++i; return i; };
const lastLoud = (s) => { let i = s.length - 1; while (i > 0 && Math.abs(s[i]) < loud) --i; return i; };
// A saved sample is the delivered one rounded to 16 bits.
const same = 3 / 32768;
// Where from `from` on the `n` samples of a are in b, tried from `centre` outwards up to
// `reach` either side (a chord repeats itself every 50 ms: the nearest is the one): -1 when
// nowhere.
function find(a, from, n, b, centre, reach) {
  const matches = (j) => {
    if (j < 0 || j + n > b.length) return false;
    for (let k = 0; k < n; ++k) if (Math.abs(a[from + k] - b[j + k]) > same) return false;
    return true;
  };
  for (let d = 0; d <= reach; ++d) {
    if (matches(centre + d)) return centre + d;
    if (d && matches(centre - d)) return centre - d;
  }
  return -1;
}

// Where each sample of the take's body is in what the browser delivered: {there(i), offset}.
// Both streams are the same blocks from the start (the tap is
// joined with the capture's worklet, perhaps a block or two before it), so they are looked
// for near where their first loud samples line up, the nearest first (a chord repeats itself
// every 50 ms). At the same rate the samples themselves are found (offset: delivered index
// minus body index); at another the place where the delivered stream, read between its
// samples, is nearest the take's.
function lineUp(body, browser) {
  const ratio = browser.rate / rate, b = browser.samples;
  const i0 = Math.min(8820, Math.max(0, body.length - 2048));
  // The body starts 64 samples after the take's first loud one.
  const centre = Math.round((i0 + 64) * ratio + firstLoud(b));
  if (ratio === 1) {
    const j = find(body, i0, 512, b, centre, 1000);
    return j < 0 ? { there: null, offset: null } : { there: (i) => i + j - i0, offset: j - i0 };
  }
  // The two rarely line up on whole samples: places an eighth of a sample apart are tried.
  const at = (x) => { const k = Math.floor(x), f = x - k; return k >= 0 && k + 1 < b.length ? b[k] * (1 - f) + b[k + 1] * f : 9; };
  const n = Math.min(2048, body.length - i0);
  let best = Infinity, bestJ = 0;
  for (let d = 0; d <= 8000; ++d) {
    for (const j of d ? [centre + d / 8, centre - d / 8] : [centre]) {
      let err = 0;
      for (let k = 0; k < n && err < best; ++k) err += Math.abs(body[i0 + k] - at(j + k * ratio));
      if (err < best) { best = err; bestJ = j; }
    }
  }
  return best / n < 0.01 ? { there: (i) => (i - i0) * ratio + bestJ, offset: null } : { there: null, offset: null };
}

// The figures of a take: the steps over what the sound allows, the level's change from the
// first half second to the last, and the length up to its last sound. With `browser`, what the
// browser delivered to the capture as the test's tap copied it: a step already in it is the
// browser's (its fake microphone's first buffers come silent, or late under load), not the
// capture's, and is counted apart; at the same rate the take must also be what was delivered,
// sample for sample, and `moved` lists where it is not (blocks lost or repeated: the frames
// the rest of the take moved by, or null where it matches nothing delivered).
export function measureTake(samples, sound, browser = null) {
  // The sounding part: from the first loud sample to the last (the game keeps a little quiet
  // margin either side, and the microphone starts mid-wave).
  const first = firstLoud(samples), last = lastLoud(samples);
  const body = samples.subarray(first + 64, last - 64);
  const stepsOf = (s, allowed) => {
    const out = [];
    for (let i = 1; i < s.length; ++i) {
      const step = Math.abs(s[i] - s[i - 1]);
      if (step > allowed) out.push({ at: i, step });
    }
    return out;
  };
  let steps = stepsOf(body, allowedStep[sound]), browserSteps = [], moved = [], linedUp = false;
  let browserAt = () => 0;
  if (browser) {
    const { there, offset } = lineUp(body, browser);
    linedUp = !!there;
    if (there) browserAt = there;
    if (there) {
      const ratio = browser.rate / rate;
      const theirs = stepsOf(browser.samples, allowedStep[sound] * Math.min(1, 1 / ratio)).map((st) => st.at);
      const near = ratio === 1 ? 1 : 24; // the conversion spreads a step over a few samples
      const mine = (st) => !theirs.some((j) => Math.abs(j - there(st.at)) <= near);
      browserSteps = steps.filter((st) => !mine(st));
      steps = steps.filter(mine);
    }
    if (there && browser.rate !== rate) {
      // At another rate, a tenth of a second at a time: each stretch of the take is where the
      // delivered stream has it, or the frames it moved by are found (at most 2000 either way).
      const ratio = browser.rate / rate, b = browser.samples;
      const at = (x) => { const k = Math.floor(x), f = x - k; return k >= 0 && k + 1 < b.length ? b[k] * (1 - f) + b[k + 1] * f : 9; };
      const error = (i, j, n, best = Infinity) => {
        let err = 0;
        for (let k = 0; k < n && err < best; ++k) err += Math.abs(body[i + k] - at(j + k * ratio));
        return err;
      };
      // A stretch across the gap itself matches nowhere: the next one tells.
      let shift = 0, missed = null;
      for (let i = 0; i + 512 <= body.length && there(i) + shift + 512 * ratio < b.length; i += 4410) {
        const j = there(i) + shift;
        if (error(i, j, 512) / 512 < 0.01) {
          if (missed !== null) moved.push({ at: missed, by: 0 }); // damaged in place
          missed = null;
          continue;
        }
        let best = Infinity, bestD = null;
        for (let d = 1; d <= 16000; ++d)
          for (const e of [d / 8, -d / 8]) {
            const err = error(i, j + e, 512, best);
            if (err < best) { best = err; bestD = e; }
          }
        if (best / 512 >= 0.01) {
          if (missed !== null) { moved.push({ at: missed, by: null }); break; }
          missed = first + 64 + i;
          continue;
        }
        moved.push({ at: missed ?? first + 64 + i, by: Math.round(bestD / ratio) });
        shift += bestD;
        missed = null;
      }
      if (missed !== null) moved.push({ at: missed, by: null });
    }
    if (browser.rate === rate) {
      // Sample for sample, from where the tap began on (it may have been joined a block late).
      let at = offset;
      if (at === null) moved.push({ at: first + 64, by: null });
      for (let i = Math.max(0, -(at ?? 0)); at !== null && i < body.length; ++i) {
        const j = i + at;
        if (j < browser.samples.length && Math.abs(body[i] - browser.samples[j]) <= same) continue;
        if (j >= browser.samples.length) break; // the tap was taken away a little earlier
        const n = Math.min(256, body.length - i);
        const again = find(body, i, n, browser.samples, j, 20000);
        moved.push({ at: first + 64 + i, by: again < 0 ? null : again - j });
        at = again < 0 ? null : again - i;
      }
    }
  }
  if (process.env.SOUNDALIKE_CAPTURE_DUMP) {
    // The take and what was delivered, as raw floats, for a closer look.
    const dir = process.env.SOUNDALIKE_CAPTURE_DUMP, stamp = `${sound}-${Date.now()}`;
    fs.writeFileSync(path.join(dir, `take-${stamp}.f32`), Buffer.from(samples.buffer, samples.byteOffset, samples.byteLength));
    if (browser) fs.writeFileSync(path.join(dir, `delivered-${stamp}-${browser.rate}.f32`),
                                  Buffer.from(browser.samples.buffer, browser.samples.byteOffset, browser.samples.byteLength));
  }
  if (process.env.SOUNDALIKE_CAPTURE_DEBUG)
    for (const { at, step } of steps)
      console.log(`     step ${step.toFixed(3)} at ${first + 64 + at}: ` +
                  Array.from(body.subarray(at - 4, at + 4), (v) => v.toFixed(3)).join(' '));
  const largest = steps.reduce((m, st) => Math.max(m, st.step), 0);
  const half = Math.round(rate * 0.5);
  const drift = dB(rms(body.subarray(body.length - half))) - dB(rms(body.subarray(0, half)));
  // The game keeps up to 0.1 s of the take's unfilled silence after its end.
  return { steps: steps.length, largest, drift, seconds: (last + 1) / rate, browserSteps: browserSteps.length,
           compared: !!browser, converted: !!browser && browser.rate !== rate, moved, linedUp: !browser || linedUp,
           // where the browser's own steps are, in ms from the start of what it delivered
           browserStepsAt: browserSteps.map((st) => Math.round(browserAt(st.at) * 1000 / browser.rate)) };
}

// `short`: how much shorter than `held` the take may be.
function checkTake(figures, held, sound, short = 0.05) {
  const blocks = Math.round((figures.seconds - held) * rate / 128);
  const moved = figures.moved.map(({ at, by }) => by === null ? `nothing like it from ${at}` :
    by === 0 ? `other samples near ${at}` : `${by > 0 ? '+' : ''}${by} frames at ${at}`);
  console.log(`     ${sound}: ${figures.seconds.toFixed(3)} s kept of ${held.toFixed(3)} s delivered ` +
              `(${blocks >= 0 ? '+' : ''}${blocks} blocks), ${figures.steps} steps over ${allowedStep[sound].toFixed(3)} ` +
              `(largest ${figures.largest.toFixed(3)}), level ${figures.drift >= 0 ? '+' : ''}${figures.drift.toFixed(2)} dB start to end` +
              (figures.compared ? `, ${moved.length ? 'differs from what the browser delivered: ' + moved.join(', ') : figures.converted ? 'follows what the browser delivered throughout' : 'sample for sample what the browser delivered'}` : '') +
              (figures.browserSteps ? `; ${figures.browserSteps} steps already in what the browser delivered (at ${figures.browserStepsAt.join(', ')} ms of its stream)` : ''));
  const faults = [];
  if (figures.steps > 0) faults.push(`${figures.steps} steps the sound cannot make (largest ${figures.largest.toFixed(3)})`);
  if (moved.length) faults.push(`blocks lost or repeated (${moved.join(', ')})`);
  if (!figures.linedUp) faults.push('the take matches nothing the browser delivered');
  if (Math.abs(figures.drift) > 1) faults.push(`the level moved ${figures.drift.toFixed(2)} dB`);
  if (figures.seconds < held - short || figures.seconds > held + 0.05)
    faults.push(`${figures.seconds.toFixed(3)} s kept of a ${held.toFixed(3)} s take`);
  if (faults.length) throw new Error('the take is damaged: ' + faults.join('; '));
}

// The sound contexts run at 48 kHz whatever the page asks for, as in an engine that cannot
// join a microphone of another rate to a 44.1 kHz context: the game converts.
function contextsAt48k() {
  const Native = window.AudioContext;
  window.AudioContext = class extends Native {
    constructor(options = {}) { super({ ...options, sampleRate: 48000 }); }
  };
}

function takeTest(sound, stall, rate48k = false) {
  return async ({ context, page, game }) => {
    if (rate48k) await context.addInitScript(contextsAt48k);
    await context.addInitScript(instrument, takeTap);
    await context.grantPermissions(['microphone'], { origin: new URL(site).origin });
    await open(page, game);
    const held = await recordOwnSound(page, game, 'Tones', sound === 'chord' ? 'Chord' : 'Sweep', 3500, stall);
    const saved = await savedRecordings(page);
    if (saved.length !== 1) throw new Error(`the storage holds ${saved.length} recordings`);
    checkTake(measureTake(saved[0].samples, sound, await delivered(page)), held, sound);
    if (rate48k) {
      const rates = await page.evaluate(() => window.soundalikeContexts.map((c) => c.sampleRate));
      if (!rates.includes(48000)) throw new Error('no sound context ran at 48 kHz: ' + rates.join(', '));
    }
  };
}

// A game of two at the recorded chord: noise scores low, the chord itself high.
async function scoredGame({ context, page, game }) {
  await context.addInitScript(instrument, takeTap);
  await context.grantPermissions(['microphone'], { origin: new URL(site).origin });
  await open(page, game);
  // The original is shorter than the takes: an imitation is judged over the whole original.
  const held = await recordOwnSound(page, game, 'Tones', 'Chord', 2000);
  checkTake(measureTake((await savedRecordings(page))[0].samples, 'chord', await delivered(page)), held, 'chord');
  await page.reload();
  await game.waitFor('setMenu', 'Play', 60000);
  // Ann's take is noise, played through the page's own capture path in place of the
  // microphone; Bob's is the microphone's chord.
  const noise = [...wavBytes(noiseSamples())];
  await page.evaluate((bytes) => {
    window.soundalikeTestMicrophone = URL.createObjectURL(new Blob([new Uint8Array(bytes)], { type: 'audio/wav' }));
  }, noise);
  await game.playGame(['Ann', 'Bob'], 'Tones', 1, 3500, async (step) => {
    if (step === 'recording-Ann')
      await page.evaluate(() => { delete window.soundalikeTestMicrophone; });
  });
  await game.waitFor('changeState', '', 60000);
  await page.waitForTimeout(1500);
  const scores = (await game.texts()).filter((t) => /%$/.test(t)).map(parseFloat);
  const ranking = (await game.texts()).filter((t) => /^(Ann|Bob)$/.test(t));
  console.log(`     scores: ${scores.join(', ')} (${ranking.join(', ')})`);
  if (ranking[0] !== 'Bob') throw new Error('the ranking starts with ' + ranking[0] + ', not with the chord');
  if (scores.length !== 2) throw new Error('the results show ' + scores.length + ' scores');
  const [best, worst] = [Math.max(...scores), Math.min(...scores)];
  if (!(best > 85)) throw new Error(`the chord scored ${best} against itself`);
  if (!(worst < 20)) throw new Error(`noise scored ${worst} against the chord`);
}

// The page goes out of sight mid-take: the take ends within the event and is kept as when its
// time is up, the sound pauses, and it plays on when the page is back.
async function pageHidden({ context, page, game }) {
  await context.addInitScript(outputTap, heardTap);
  await context.addInitScript(instrument, takeTap);
  await context.grantPermissions(['microphone'], { origin: new URL(site).origin });
  await open(page, game);
  const setVisibility = (state) => page.evaluate((state) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => state === 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
    const last = window.soundalikeTakeTimes[window.soundalikeTakeTimes.length - 1];
    return { ended: !!last && last.stopped !== undefined, states: window.soundalikeContexts.map((c) => c.state) };
  }, state);
  const states = () => page.evaluate(() => window.soundalikeContexts.map((c) => c.state).filter((s) => s !== 'closed'));
  let hidden = null;
  const held = await recordOwnSound(page, game, 'Tones', 'Chord', 1500, false, async () => {
    hidden = await setVisibility('hidden');
    await page.waitForTimeout(200);
    const before = (await heard(page)).count;
    await page.waitForTimeout(500);
    hidden.played = ((await heard(page)).count - before) / 44100;
    hidden.later = await states();
    await setVisibility('visible');
  });
  if (!hidden.ended) throw new Error('the take went on in the hidden page');
  if (hidden.later.some((s) => s !== 'suspended'))
    throw new Error('the sound went on in the hidden page: ' + hidden.later.join(', '));
  if (hidden.played > 0.05) throw new Error(`the speakers played ${hidden.played.toFixed(2)} s in the hidden page`);
  await game.until(async () => (await states()).every((s) => s === 'running'), 5000, 'the sound to play on');
  const playsOn = async (what) => {
    const from = (await heard(page)).count;
    await game.until(async () => (await heard(page, from)).seconds > 0.5, 5000, what);
  };
  await playsOn('the speakers to play on');
  // The browser stops the sound by itself (a call, another app's sound) while the page is in
  // sight: it plays on.
  await page.evaluate(() => Promise.all(window.soundalikeContexts.filter((c) => c.state === 'running').map((c) => c.suspend())));
  await game.until(async () => (await states()).every((s) => s === 'running'), 5000, 'the sound to play on after an interruption');
  await playsOn('the speakers to play on after an interruption');
  const saved = await savedRecordings(page);
  if (saved.length !== 1) throw new Error(`the storage holds ${saved.length} recordings`);
  checkTake(measureTake(saved[0].samples, 'chord', await delivered(page)), held, 'chord');
}

// A page that stalls longer than the ring holds (4 s): the take stops at the gap, keeps what
// came before it whole, and the player is told.
async function overflow({ context, page, game }) {
  await context.addInitScript(instrument, takeTap);
  await context.grantPermissions(['microphone'], { origin: new URL(site).origin });
  await open(page, game);
  let stalledAt = 0;
  await recordOwnSound(page, game, 'Tones', 'Chord', 1000, false, async () => {
    stalledAt = await page.evaluate(() => {
      const at = performance.now(), until = at + 4000;
      while (performance.now() < until) { /* the main thread is busy */ }
      return at;
    });
    await game.waitForText('The recording stopped early: the browser fell behind the microphone', true, 5000);
    await game.tap('DiskErrorsOff');
  });
  const times = await page.evaluate(() => {
    const last = window.soundalikeTakeTimes[window.soundalikeTakeTimes.length - 1];
    return { delivering: last.delivering, stopped: last.stopped };
  });
  // What came before the stall and what the ring holds, 131072 frames; a frame's samples may
  // have been waiting in the ring when the stall began, and the browser's own buffers.
  const expected = (stalledAt - times.delivering) / 1000 + 131072 / rate;
  const saved = await savedRecordings(page);
  if (saved.length !== 1) throw new Error(`the storage holds ${saved.length} recordings`);
  checkTake(measureTake(saved[0].samples, 'chord', await delivered(page)), expected, 'chord', 0.15);
}

// Page side: what every sound context plays, as it reaches the speakers. Each context's
// destination is handed out as a node of our own that passes the sound on and copies it, one
// channel, into shared memory (`window.soundalikeHeard`: [{rate, samples, count}]).
function outputTap(tap) {
  window.soundalikeHeard = [];
  const module = URL.createObjectURL(new Blob([tap], { type: 'text/javascript' }));
  const Native = window.AudioContext;
  window.AudioContext = class extends Native {
    constructor(...args) {
      super(...args);
      const speakers = super.destination, through = new GainNode(this);
      through.connect(speakers);
      Object.defineProperty(this, 'destination', { get: () => through });
      const memory = new SharedArrayBuffer(4 + 4 * Math.ceil(this.sampleRate) * 30);
      const heard = { rate: this.sampleRate, memory };
      window.soundalikeHeard.push(heard);
      this.audioWorklet.addModule(module).then(() => {
        const node = new AudioWorkletNode(this, 'tap', { numberOfOutputs: 1, outputChannelCount: [1] });
        node.port.postMessage(memory);
        through.connect(node);
        node.connect(speakers); // silent; joined so that it is processed
      }).catch(() => {});
    }
  };
}

// Of what the page's first sound context (the speakers) played from `from` samples on: the
// gaps (blocks of 128 silent frames amid the sound), the time played, and the sharpest bend
// of the wave (a jump in the music shows as one sharper than the music's own).
async function heard(page, from = 0) {
  return page.evaluate((from) => {
    const h = window.soundalikeHeard[0];
    const count = Atomics.load(new Int32Array(h.memory, 0, 1), 0);
    const samples = new Float32Array(h.memory, 4, count);
    let silent = 0, longest = 0, run = 0, sounding = false, bend = 0;
    for (let i = from + 1; i + 1 < count; ++i)
      bend = Math.max(bend, Math.abs(samples[i + 1] - 2 * samples[i] + samples[i - 1]));
    for (let at = from; at + 128 <= count; at += 128) {
      let peak = 0;
      for (let i = at; i < at + 128; ++i) peak = Math.max(peak, Math.abs(samples[i]));
      if (peak < 1e-4) { if (sounding) { ++silent; longest = Math.max(longest, ++run); } }
      else { sounding = true; run = 0; }
    }
    return { count, silent: silent - run, longest: longest * 128 / h.rate, seconds: (count - from) / h.rate, bend };
  }, from);
}

// The menu's music plays on through a page that stalls for 300 ms, then 500 ms, every fifth
// frame: nothing of it drops out.
async function soundOutStalled({ context, page, game }) {
  await context.addInitScript(outputTap, heardTap);
  await context.addInitScript(instrument, takeTap);
  await open(page, game);
  await game.until(async () => (await heard(page)).count > 0, 10000, 'the music to play');
  const results = [];
  for (const stall of [0, 300, 500]) {
    const from = (await heard(page)).count;
    await page.evaluate((stall) => { window.soundalikeStall = stall; window.soundalikeLongestFrame = 0; }, stall);
    await page.waitForTimeout(3000);
    const longestFrame = await page.evaluate(() => { window.soundalikeStall = 0; return window.soundalikeLongestFrame; });
    const figures = await heard(page, from);
    console.log(`     stalls of ${stall} ms: ${figures.silent} silent blocks in ${figures.seconds.toFixed(2)} s ` +
                `(longest gap ${(figures.longest * 1000).toFixed(0)} ms, longest frame ${longestFrame.toFixed(0)} ms, ` +
                `sharpest bend ${figures.bend.toFixed(3)})`);
    results.push({ stall, ...figures });
  }
  const dropped = results.filter((r) => r.silent > 0);
  if (dropped.length)
    throw new Error('the music dropped out: ' + dropped.map((r) => `${r.silent} blocks at ${r.stall} ms stalls`).join(', '));
}

// The tests, for the site at url.
export function captureTests(url) {
  site = url;
  return tests;
}
const tests = [
  { name: 'capture-chord', microphone: 'chord', body: takeTest('chord', false) },
  { name: 'capture-sweep', microphone: 'sweep', body: takeTest('sweep', false) },
  { name: 'capture-chord-stalled', microphone: 'chord', body: takeTest('chord', true) },
  { name: 'capture-sweep-converted', microphone: 'sweep', body: takeTest('sweep', false, true) },
  { name: 'capture-sweep-stalled', microphone: 'sweep', body: takeTest('sweep', true) },
  { name: 'capture-game', microphone: 'chord', body: scoredGame },
  { name: 'capture-page-hidden', microphone: 'chord', body: pageHidden },
  { name: 'capture-overflow', microphone: 'chord', body: overflow },
  { name: 'sound-out-stalled', microphone: 'chord', body: soundOutStalled },
];
