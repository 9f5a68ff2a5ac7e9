// The game's microphone in the page. The game (WebCapture) calls start(memory, base) with its
// ring in the program's shared memory and stop() when the take is over. A take asks the
// browser for one channel with its voice-call processing off (echo cancellation, noise
// suppression and automatic gain treat a steady sound as noise and fade it out) and feeds it
// to an AudioWorklet (microphone-worklet.js) that copies every block into that ring. The page
// tells the game how the take goes in the ring's state word: running once samples flow,
// refused when the browser gives no microphone, ended when it takes it away.
//
// For the browser tests: a page that sets window.soundalikeTestMicrophone to the address of a
// sound file hears that file, over and over, in place of the microphone.
'use strict';
(function () {
  const kState = 3, kRate = 4;
  const Idle = 0, Refused = 3, Ended = 4;
  const gameRate = 44100;
  const voice = { echoCancellation: false, noiseSuppression: false, autoGainControl: false,
                  channelCount: 1 };
  let capture = null; // a promise of {context, node}, made at the first take
  let take = null;    // the running take

  async function makeCapture(rate) {
    const Context = window.AudioContext || window.webkitAudioContext;
    const context = rate ? new Context({ sampleRate: rate, latencyHint: 'interactive' })
                         : new Context({ latencyHint: 'interactive' });
    try {
      await context.audioWorklet.addModule('microphone-worklet.js');
      const node = new AudioWorkletNode(context, 'soundalike-microphone', {
        numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [1],
        channelCount: 1, channelCountMode: 'explicit', channelInterpretation: 'speakers' });
      // It plays nothing; joined to the speakers it is processed in every engine.
      node.connect(context.destination);
      return { context, node };
    } catch (e) {
      context.close().catch(() => {});
      throw e;
    }
  }

  // A file played over and over, as a microphone of its own with its own clock.
  async function testStream(address) {
    const Context = window.AudioContext || window.webkitAudioContext;
    const context = new Context();
    const sound = await context.decodeAudioData(await (await fetch(address)).arrayBuffer());
    const player = context.createBufferSource();
    player.buffer = sound;
    player.loop = true;
    const out = context.createMediaStreamDestination();
    player.connect(out);
    player.start();
    if (context.state !== 'running') context.resume().catch(() => {});
    return { stream: out.stream, release: () => context.close().catch(() => {}) };
  }

  async function microphoneStream() {
    if (window.soundalikeTestMicrophone) return testStream(window.soundalikeTestMicrophone);
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia)
      throw new Error('this page may not use a microphone (it needs an https address)');
    const stream = await navigator.mediaDevices.getUserMedia({ audio: voice });
    return { stream, release: () => {} };
  }

  // The game's rate where the engine allows it; an engine that cannot join a microphone of
  // another rate to it (it says NotSupportedError) gets a context at its own rate, and the
  // game converts.
  async function connect(stream) {
    if (!capture) capture = makeCapture(gameRate).catch(() => makeCapture(0));
    let { context, node } = await capture;
    let source;
    try {
      source = context.createMediaStreamSource(stream);
    } catch (e) {
      if (context.sampleRate !== gameRate || e.name !== 'NotSupportedError') throw e;
      context.close().catch(() => {});
      capture = makeCapture(0);
      ({ context, node } = await capture);
      source = context.createMediaStreamSource(stream);
    }
    return { context, node, source };
  }

  // Frees what a take holds; safe to call again.
  function release(t) {
    if (t.source) { t.source.disconnect(); t.source = null; }
    if (t.stream) { for (const track of t.stream.getTracks()) track.stop(); t.stream = null; }
    if (t.release) { t.release(); t.release = null; }
  }
  // The browser ended the take: the game reads why in the state word. A take the game has
  // stopped (and maybe started again) says nothing more.
  function end(t, state) {
    release(t);
    if (t !== take) return;
    take = null;
    if (t.node) t.node.port.postMessage({ buffer: null });
    Atomics.store(t.words, kState, state);
  }

  async function open(t) {
    try {
      Object.assign(t, await microphoneStream());
      if (t.stopped) { release(t); return; }
      Object.assign(t, await connect(t.stream));
      if (t.stopped) { release(t); return; }
      Atomics.store(t.words, kRate, Math.round(t.context.sampleRate));
      t.node.port.postMessage({ buffer: t.memory, base: t.base });
      t.source.connect(t.node);
      if (t.context.state !== 'running') t.context.resume().catch(() => {});
      for (const track of t.stream.getAudioTracks())
        track.addEventListener('ended', () => end(t, Ended));
    } catch (e) {
      console.warn('No microphone: ' + (e && e.message ? e.message : e));
      end(t, Refused);
    }
  }

  window.soundalikeMicrophone = {
    start(memory, base) {
      if (take) this.stop();
      take = { memory, base, words: new Int32Array(memory, base, 16), stopped: false };
      open(take);
    },
    stop() {
      const t = take;
      if (!t) return;
      take = null;
      t.stopped = true;
      if (t.node) t.node.port.postMessage({ buffer: null });
      release(t);
      Atomics.store(t.words, kState, Idle);
    },
  };
})();
