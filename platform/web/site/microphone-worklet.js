// The microphone's AudioWorklet: copies every block the browser renders, in order, into the
// game's ring in shared memory (its layout is in WebCapture.h: 32-bit words written, taken,
// lost, state, rate, capacity, then the samples from byte 64). One writer (this), one reader
// (the game, once a frame); a block that finds no room is counted as lost, never written
// over what the game has not read, and nothing more of that take is written after it, so
// that the game never splices the two sides of a gap.
'use strict';
const kWritten = 0, kTaken = 1, kLost = 2, kState = 3, kCapacity = 5;
const kOpening = 1, kRunning = 2;

class SoundalikeMicrophone extends AudioWorkletProcessor {
  constructor() {
    super();
    this.words = null;
    this.gap = false;
    this.port.onmessage = (e) => {
      const { buffer, base } = e.data || {};
      this.gap = false;
      if (!buffer) { this.words = null; return; }
      this.words = new Uint32Array(buffer, base, 16);
      this.capacity = this.words[kCapacity];
      this.samples = new Float32Array(buffer, base + 64, this.capacity);
    };
  }

  process(inputs) {
    const words = this.words, input = inputs[0];
    if (!words || !input || input.length === 0) return true;
    const block = input[0], n = block.length, capacity = this.capacity;
    const written = Atomics.load(words, kWritten), taken = Atomics.load(words, kTaken);
    if (this.gap || capacity - ((written - taken) >>> 0) < n) {
      this.gap = true;
      Atomics.add(words, kLost, n);
    } else {
      const at = written & (capacity - 1), first = Math.min(n, capacity - at);
      this.samples.set(first === n ? block : block.subarray(0, first), at);
      if (first < n) this.samples.set(block.subarray(first), 0);
      Atomics.store(words, kWritten, (written + n) >>> 0);
    }
    Atomics.compareExchange(words, kState, kOpening, kRunning);
    return true;
  }
}
registerProcessor('soundalike-microphone', SoundalikeMicrophone);
