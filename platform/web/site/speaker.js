// The game's speakers in the page. The game (WebSpeaker) calls start(memory, base) once with
// its ring in the program's shared memory; an AudioWorklet (speaker-worklet.js) plays what
// the game mixes into it, at 44.1 kHz where the browser allows it, else at the browser's own
// rate, which the page writes into the ring for the game to mix at. The page's start-up
// script resumes the sound with the player's first tap and follows the page's visibility.
'use strict';
(function () {
  const kRate = 4;
  async function open(memory, base) {
    const Context = window.AudioContext || window.webkitAudioContext;
    let context;
    try {
      context = new Context({ sampleRate: 44100, latencyHint: 'interactive' });
    } catch (e) {
      context = new Context({ latencyHint: 'interactive' });
    }
    await context.audioWorklet.addModule('speaker-worklet.js');
    const node = new AudioWorkletNode(context, 'soundalike-speaker', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
    node.port.postMessage({ buffer: memory, base });
    node.connect(context.destination);
    Atomics.store(new Int32Array(memory, base, 16), kRate, Math.round(context.sampleRate));
  }
  window.soundalikeSpeaker = {
    start(memory, base) {
      open(memory, base).catch((e) => console.warn('No sound: ' + (e && e.message ? e.message : e)));
    },
  };
})();
