// The browser tests of the microphone's capture: sounds of one's own recorded through the
// browser's microphone (a steady chord, a sweep) read back from the page's storage and checked
// for damage (lost or repeated blocks show as steps the signal cannot make, a level that sinks
// as voice processing would make it, a length that is not the time held), with the page's
// main thread running freely and stalled; a game scored through the same capture; a take
// ended by the page going out of sight.
//
// Each test names the sound its microphone plays (`microphone`: a key of microphoneFiles())
// and takes the harness's {context, page, game, log}.
import fs from 'node:fs';
import path from 'node:path';

const rate = 44100;
let site = '';
const chord = { amplitudes: [0.25, 0.25], frequencies: [440, 660] };
const sweep = { amplitude: 0.4, low: 200, high: 2000, seconds: 4 };

function wavBytes(samples) {
  const n = samples.length, data = Buffer.alloc(44 + n * 2);
  data.write('RIFF', 0); data.writeUInt32LE(36 + n * 2, 4); data.write('WAVE', 8);
  data.write('fmt ', 12); data.writeUInt32LE(16, 16); data.writeUInt16LE(1, 20);
  data.writeUInt16LE(1, 22); data.writeUInt32LE(rate, 24); data.writeUInt32LE(rate * 2, 28);
  data.writeUInt16LE(2, 32); data.writeUInt16LE(16, 34); data.write('data', 36);
  data.writeUInt32LE(n * 2, 40);
  for (let i = 0; i < n; ++i)
    data.writeInt16LE(Math.round(32767 * Math.max(-1, Math.min(1, samples[i]))), 44 + i * 2);
  return data;
}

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
function instrument() {
  window.soundalikeTakeTimes = [];
  // Every sound context the page makes (the page's own wrapper extends this one).
  window.soundalikeContexts = [];
  const Native = window.AudioContext;
  window.AudioContext = class extends Native {
    constructor(...args) { super(...args); window.soundalikeContexts.push(this); }
  };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (this instanceof MediaStreamAudioSourceNode && target instanceof AudioWorkletNode)
      window.soundalikeTakeTimes.push({ delivering: performance.now() });
    return connect.call(this, target, ...rest);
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
  const nameField = (await game.controls()).find((c) => c.kind === 'input' && c.path.includes('changesUI'));
  if (!nameField) throw new Error('no name field in the sound popup');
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
  let times = await page.evaluate(() => window.soundalikeTakeTimes[window.soundalikeTakeTimes.length - 1]);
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

const rms = (s) => Math.sqrt(s.reduce((sum, v) => sum + v * v, 0) / Math.max(1, s.length));
const dB = (x) => 20 * Math.log10(Math.max(x, 1e-9));

// The figures of a take: the steps over what the sound allows (each lost or repeated block
// makes one), the level's change from the first half second to the last, and the length up
// to its last sound.
export function measureTake(samples, sound) {
  // The sounding part: from the first loud sample to the last (the game keeps a little quiet
  // margin either side, and the microphone starts mid-wave).
  let first = 0, last = samples.length - 1;
  while (first < last && Math.abs(samples[first]) < 0.02) ++first;
  while (last > first && Math.abs(samples[last]) < 0.02) --last;
  const body = samples.subarray(first + 64, last - 64);
  // Chromium's fake microphone now and then hands out one of its 10 ms buffers silent, in
  // place of the file's (the wave goes on after it where it would have been): its two edges
  // are the browser's, not steps of the game's capture, which moves blocks of 128.
  const silentBuffers = [];
  for (let i = 0, run = 0; i <= body.length; ++i) {
    if (i < body.length && Math.abs(body[i]) < 0.03) { ++run; continue; }
    if (run >= 400 && run <= 500) silentBuffers.push([i - run, i]);
    run = 0;
  }
  const browsers = (i) => silentBuffers.some(([a, b]) => Math.abs(i - a) <= 2 || Math.abs(i - b) <= 2);
  let steps = 0, largest = 0;
  for (let i = 1; i < body.length; ++i) {
    if (browsers(i)) continue;
    const step = Math.abs(body[i] - body[i - 1]);
    if (step > largest) largest = step;
    if (step > allowedStep[sound]) { ++steps; if (process.env.SOUNDALIKE_CAPTURE_DEBUG) console.log(`     step ${step.toFixed(3)} at ${first + 64 + i}: ${Array.from(body.subarray(i - 4, i + 4), (v) => v.toFixed(3)).join(" ")}`); }
  }
  const half = Math.round(rate * 0.5);
  // A sweep's level holds over whole sweeps only: compare its two halves' loudest stretches.
  const drift = dB(rms(body.subarray(body.length - half))) - dB(rms(body.subarray(0, half)));
  // The game keeps up to 0.1 s of the take's unfilled silence after its end.
  return { steps, largest, drift, seconds: (last + 1) / rate, silentBuffers: silentBuffers.length };
}

// `short`: how much shorter than `held` the take may be.
function checkTake(figures, held, sound, short = 0.05) {
  const blocks = Math.round((figures.seconds - held) * rate / 128);
  console.log(`     ${sound}: ${figures.seconds.toFixed(3)} s kept of ${held.toFixed(3)} s delivered ` +
              `(${blocks >= 0 ? '+' : ''}${blocks} blocks), ${figures.steps} steps over ${allowedStep[sound].toFixed(3)} ` +
              `(largest ${figures.largest.toFixed(3)}), level ${figures.drift >= 0 ? '+' : ''}${figures.drift.toFixed(2)} dB start to end` +
              (figures.silentBuffers ? `, ${figures.silentBuffers} silent 10 ms buffers from the fake microphone` : ''));
  const faults = [];
  if (figures.steps > 0) faults.push(`${figures.steps} steps the sound cannot make (largest ${figures.largest.toFixed(3)})`);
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
    await context.addInitScript(instrument);
    await context.grantPermissions(['microphone'], { origin: new URL(site).origin });
    await open(page, game);
    const held = await recordOwnSound(page, game, 'Tones', sound === 'chord' ? 'Chord' : 'Sweep', 3500, stall);
    const saved = await savedRecordings(page);
    if (saved.length !== 1) throw new Error(`the storage holds ${saved.length} recordings`);
    checkTake(measureTake(saved[0].samples, sound), held, sound);
    if (rate48k) {
      const rates = await page.evaluate(() => window.soundalikeContexts.map((c) => c.sampleRate));
      if (!rates.includes(48000)) throw new Error('no sound context ran at 48 kHz: ' + rates.join(', '));
    }
  };
}

// A game of two at the recorded chord: noise scores low, the chord itself high.
async function scoredGame({ context, page, game }) {
  await context.addInitScript(instrument);
  await context.grantPermissions(['microphone'], { origin: new URL(site).origin });
  await open(page, game);
  // The original is shorter than the takes: an imitation is judged over the whole original.
  const held = await recordOwnSound(page, game, 'Tones', 'Chord', 2000);
  checkTake(measureTake((await savedRecordings(page))[0].samples, 'chord'), held, 'chord');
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
  await context.addInitScript(outputTap);
  await context.addInitScript(instrument);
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
  checkTake(measureTake(saved[0].samples, 'chord'), held, 'chord');
}

// A page that stalls longer than the ring holds (4 s): the take stops at the gap, keeps what
// came before it whole, and the player is told.
async function overflow({ context, page, game }) {
  await context.addInitScript(instrument);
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
  const times = await page.evaluate(() => window.soundalikeTakeTimes[window.soundalikeTakeTimes.length - 1]);
  // What came before the stall and what the ring holds, 131072 frames; a frame's samples may
  // have been waiting in the ring when the stall began, and the browser's own buffers.
  const expected = (stalledAt - times.delivering) / 1000 + 131072 / rate;
  const saved = await savedRecordings(page);
  if (saved.length !== 1) throw new Error(`the storage holds ${saved.length} recordings`);
  checkTake(measureTake(saved[0].samples, 'chord'), expected, 'chord', 0.15);
}

// Page side: what every sound context plays, as it reaches the speakers. Each context's
// destination is handed out as a node of our own that passes the sound on and copies it, one
// channel, into shared memory (`window.soundalikeHeard`: [{rate, samples, count}]).
function outputTap() {
  window.soundalikeHeard = [];
  const tap = `registerProcessor('tap', class extends AudioWorkletProcessor {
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
  await context.addInitScript(outputTap);
  await context.addInitScript(instrument);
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
