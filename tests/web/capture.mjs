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
  window.soundalikeStall = false;
  let frames = 0;
  const tick = () => {
    if (window.soundalikeStall && ++frames % 5 === 0) {
      const until = performance.now() + 300;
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
  let steps = 0, largest = 0;
  for (let i = 1; i < body.length; ++i) {
    const step = Math.abs(body[i] - body[i - 1]);
    if (step > largest) largest = step;
    if (step > allowedStep[sound]) { ++steps; if (process.env.SOUNDALIKE_CAPTURE_DEBUG) console.log(`     step ${step.toFixed(3)} at ${first + 64 + i}: ${Array.from(body.subarray(i - 4, i + 4), (v) => v.toFixed(3)).join(" ")}`); }
  }
  const half = Math.round(rate * 0.5);
  // A sweep's level holds over whole sweeps only: compare its two halves' loudest stretches.
  const drift = dB(rms(body.subarray(body.length - half))) - dB(rms(body.subarray(0, half)));
  // The game keeps up to 0.1 s of the take's unfilled silence after its end.
  return { steps, largest, drift, seconds: (last + 1) / rate };
}

function checkTake(figures, held, sound, log) {
  const lostBlocks = Math.round((held - figures.seconds) * rate / 128);
  console.log(`     ${sound}: ${figures.seconds.toFixed(3)} s kept of ${held.toFixed(3)} s delivered ` +
              `(${lostBlocks} blocks short), ${figures.steps} steps over ${allowedStep[sound].toFixed(3)} ` +
              `(largest ${figures.largest.toFixed(3)}), level ${figures.drift >= 0 ? '+' : ''}${figures.drift.toFixed(2)} dB start to end`);
  const faults = [];
  if (figures.steps > 0) faults.push(`${figures.steps} steps the sound cannot make (largest ${figures.largest.toFixed(3)})`);
  if (Math.abs(figures.drift) > 1) faults.push(`the level moved ${figures.drift.toFixed(2)} dB`);
  if (Math.abs(figures.seconds - held) > 0.05)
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
    await page.waitForTimeout(500);
    hidden.later = await states();
    await setVisibility('visible');
  });
  if (!hidden.ended) throw new Error('the take went on in the hidden page');
  if (hidden.later.some((s) => s !== 'suspended'))
    throw new Error('the sound went on in the hidden page: ' + hidden.later.join(', '));
  await game.until(async () => (await states()).every((s) => s === 'running'), 5000, 'the sound to play on');
  const saved = await savedRecordings(page);
  if (saved.length !== 1) throw new Error(`the storage holds ${saved.length} recordings`);
  checkTake(measureTake(saved[0].samples, 'chord'), held, 'chord');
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
];
