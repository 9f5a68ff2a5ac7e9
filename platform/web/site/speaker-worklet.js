// The speakers' AudioWorklet: plays, block by block, what the game mixed into its ring in
// shared memory (its layout is in WebSpeaker.h: 32-bit words written, played, dry, state,
// rate, capacity, then interleaved stereo samples from byte 64). One writer (the game, once a
// frame, always a look ahead past what this plays), one reader (this).
'use strict';
const kWritten = 0, kPlayed = 1, kDry = 2, kCapacity = 5;

class SoundalikeSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.words = null;
    this.started = false;
    this.port.onmessage = (e) => {
      const { buffer, base } = e.data || {};
      if (!buffer) { this.words = null; return; }
      this.words = new Uint32Array(buffer, base, 16);
      this.capacity = this.words[kCapacity];
      this.samples = new Float32Array(buffer, base + 64, this.capacity * 2);
    };
  }

  process(inputs, outputs) {
    const words = this.words, out = outputs[0];
    if (!words || !out || out.length === 0) return true;
    const left = out[0], right = out[1] || out[0], n = left.length, mask = this.capacity - 1;
    const written = Atomics.load(words, kWritten), played = Atomics.load(words, kPlayed);
    const m = Math.min(n, (written - played) >>> 0), samples = this.samples;
    for (let i = 0; i < m; ++i) {
      const at = ((played + i) & mask) * 2;
      left[i] = samples[at];
      right[i] = samples[at + 1];
    }
    if (m > 0) this.started = true;
    if (m < n && this.started) Atomics.add(words, kDry, n - m); // the rest stays silent
    Atomics.store(words, kPlayed, (played + m) >>> 0);
    return true;
  }
}
registerProcessor('soundalike-speaker', SoundalikeSpeaker);
