// Scripts the harness puts into the page before the game's own (see server.mjs).

// The microphone plays a WAV file, for engines whose fake microphone cannot (Firefox's makes a
// tone, WebKit's mock beeps): getUserMedia for sound hands out a stream that an AudioContext of
// its own plays from the file, in a loop, from its start. The game's capture code runs as
// with a real microphone; the constraints it asks for are not applied (the file is clean).
export function microphoneFromFile(url) {
  const devices = navigator.mediaDevices;
  if (!devices || !devices.getUserMedia) return;
  const real = devices.getUserMedia.bind(devices);
  const Native = window.AudioContext || window.webkitAudioContext;
  let context = null, decoded = null;
  // The context runs only once the player has touched the page, as the game's own: it is
  // made and resumed at every touch, click and key, long before the first recording.
  const wake = () => {
    if (!context) {
      context = new Native();
      decoded = fetch(url).then((r) => r.arrayBuffer()).then((b) => context.decodeAudioData(b));
    }
    if (context.state === 'suspended') context.resume().catch(() => {});
  };
  for (const type of ['touchend', 'mousedown', 'keydown', 'click'])
    window.addEventListener(type, wake, { capture: true, passive: true });
  window.soundalikeFileMicrophone = { opened: 0, state: () => context && context.state };
  devices.getUserMedia = async (constraints) => {
    if (!constraints || !constraints.audio) return real(constraints);
    wake();
    const buffer = await decoded;
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.loop = true;
    const sink = context.createMediaStreamDestination();
    sink.channelCount = 1;
    source.connect(sink);
    source.start();
    const stream = sink.stream;
    for (const track of stream.getAudioTracks()) {
      const stop = track.stop.bind(track);
      track.stop = () => { try { source.stop(); } catch {} source.disconnect(); stop(); };
    }
    window.soundalikeFileMicrophone.opened++;
    return stream;
  };
}

// The page's console and errors, kept for a driver that cannot listen to them (WebDriver
// classic): the driver takes them with each call it makes into the page.
export function keepLog() {
  const log = window.soundalikeHarnessLog = [];
  const keep = (line) => { log.push(String(line)); if (log.length > 400) log.shift(); };
  for (const level of ['log', 'info', 'warn', 'error']) {
    const original = console[level].bind(console);
    console[level] = (...args) => { keep(args.map(String).join(' ')); original(...args); };
  }
  window.addEventListener('error', (e) => keep('page error: ' + e.message));
  window.addEventListener('unhandledrejection', (e) => keep('page error: ' + (e.reason && e.reason.message || e.reason)));
}
