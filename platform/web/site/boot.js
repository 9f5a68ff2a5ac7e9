// Starts the game in the page: offline cache and cross-origin isolation through our service
// worker, the data folder kept in the browser's IndexedDB, then the WebAssembly program.
'use strict';
(function () {
  const status = document.getElementById('status');
  const say = (text) => { document.getElementById('status-text').textContent = text; };

  // Threads need a cross-origin isolated page. Our service worker adds the two headers to
  // every response it serves, so a plain static host works from the second load on: the
  // first load without them reloads once the worker controls the page.
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').then((reg) => {
      if (!window.crossOriginIsolated && !sessionStorage.getItem('soundalike-reloaded')) {
        const reloadWhenControlled = () => {
          sessionStorage.setItem('soundalike-reloaded', '1');
          location.reload();
        };
        if (navigator.serviceWorker.controller) reloadWhenControlled();
        else navigator.serviceWorker.addEventListener('controllerchange', reloadWhenControlled);
      } else {
        offerNewVersion(reg);
      }
      return reg;
    }).catch((e) => console.warn('No offline play: ' + e));
  }
  // A browser that cannot play says so in plain words, and what to try, instead of loading.
  const cannotPlay = (missing, tryThis) => {
    status.style.display = '';
    document.getElementById('progress').style.visibility = 'hidden';
    say('Soundalike cannot play in this browser: it ' + missing + '. ' + tryThis);
    window.soundalikeCannotPlay = missing;
    console.warn('Soundalike cannot play: ' + missing);
  };
  const anotherBrowser = 'Try another browser, such as a recent Firefox, Chrome or Safari.';
  const lacking = missingFeatures();
  if (lacking.length) {
    cannotPlay('has no ' + lacking.join(', no '), window.isSecureContext ? anotherBrowser
      : 'Open the game at its https:// address (a page on a plain http:// address gets none of these).');
    return;
  }
  if (!window.crossOriginIsolated) {
    say('Preparing the game…');
    // The service worker reloads the page once it serves it; a page it cannot isolate, or
    // one that is still not isolated after that reload, cannot share memory between threads.
    const already = sessionStorage.getItem('soundalike-reloaded');
    const giveUp = () => cannotPlay('does not let the game share memory between its threads (SharedArrayBuffer, on a cross-origin isolated page)',
                                    'Reload the page once; if this stays, ' + anotherBrowser.charAt(0).toLowerCase() + anotherBrowser.slice(1));
    if (!('serviceWorker' in navigator) || already) giveUp();
    else setTimeout(giveUp, 8000);
    return;
  }

  // What the game needs of the browser that this one lacks, in a player's words.
  function missingFeatures() {
    const missing = [];
    if (!window.isSecureContext) missing.push('secure connection (https)');
    if (typeof SharedArrayBuffer === 'undefined' && window.crossOriginIsolated !== false)
      missing.push('memory shared between threads (SharedArrayBuffer)');
    let webgl2 = null;
    try { webgl2 = document.createElement('canvas').getContext('webgl2'); } catch (e) { webgl2 = null; }
    if (!webgl2) missing.push('WebGL 2 graphics');
    else { const lose = webgl2.getExtension('WEBGL_lose_context'); if (lose) lose.loseContext(); }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || !window.AudioWorkletNode || !('audioWorklet' in Context.prototype))
      missing.push('sound recording through an AudioWorklet');
    return missing;
  }

  // A newer build, fetched whole in the background while this one plays, waits to be asked
  // for: the main page offers it, and a tap restarts the page on it.
  let updateReady = false, onMainPage = false;
  const updateButton = document.getElementById('update');
  const showUpdate = () => { updateButton.hidden = !(updateReady && onMainPage); };
  function offerNewVersion(reg) {
    const waitingOne = () => {
      if (!reg.waiting || !navigator.serviceWorker.controller) return;
      updateReady = true;
      showUpdate();
    };
    waitingOne();
    // Looked for once the game has started, and again when the page comes back after an hour;
    // a network that does not answer leaves the look hanging, and nothing waits for it.
    let looked = 0;
    const look = () => {
      if (Date.now() - looked < 3600e3) return;
      looked = Date.now();
      reg.update().catch(() => {});
    };
    setTimeout(look, 3000);
    document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'visible') look(); });
    reg.addEventListener('updatefound', () => {
      const next = reg.installing;
      if (next) next.addEventListener('statechange', () => { if (next.state === 'installed') waitingOne(); });
    });
    updateButton.addEventListener('click', () => {
      updateButton.disabled = true;
      navigator.serviceWorker.addEventListener('controllerchange', () => location.reload());
      if (reg.waiting) reg.waiting.postMessage('take-over');
      else location.reload();
    });
  }

  // The screen stays on from a round's start to its final ranking, while the phone goes from
  // hand to hand; the browser lets the lock go when the page is hidden, so it is taken again
  // when the page comes back.
  let wantAwake = false, wakeLock = null;
  function holdScreenOn() {
    if (!wantAwake || wakeLock || document.visibilityState !== 'visible' || !navigator.wakeLock) return;
    wakeLock = 'asking';
    navigator.wakeLock.request('screen').then((lock) => {
      wakeLock = lock;
      lock.addEventListener('release', () => { if (wakeLock === lock) wakeLock = null; });
      if (!wantAwake) letScreenSleep();
    }).catch((e) => {
      wakeLock = null;
      console.warn('The screen may sleep during the round: ' + e.message);
    });
  }
  function letScreenSleep() {
    if (wakeLock && wakeLock !== 'asking') {
      const lock = wakeLock;
      wakeLock = null;
      lock.release().catch(() => {});
    }
  }
  document.addEventListener('visibilitychange', holdScreenOn);
  window.soundalikeScreenAwake = () => !!(wakeLock && wakeLock !== 'asking' && !wakeLock.released);
  // Told by the game whenever a round starts or ends and when the main page shows or goes.
  window.soundalikeRoundState = (inRound, mainPage) => {
    wantAwake = !!inRound;
    onMainPage = !!mainPage;
    if (wantAwake) holdScreenOn(); else letScreenSleep();
    showUpdate();
  };

  const dataDir = '/data';
  const storage = keepDataFolder(dataDir);
  window.soundalikePersisted = () => storage.idle();

  window.Module = {
    canvas: document.getElementById('canvas'),
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdir(dataDir);
      FS.mount(FS.filesystems.IDBFS, {}, dataDir);
      Module.addRunDependency('soundalike-storage');
      FS.syncfs(true, (err) => {
        if (err) console.error('The browser storage could not be read: ' + err);
        storage.watch(FS);
        Module.removeRunDependency('soundalike-storage');
      });
    }],
    onRuntimeInitialized: () => { started = true; status.style.display = 'none'; },
    onAbort: (what) => { if (!started) couldNotStart(String(what)); },
  };
  // A start that fails (a browser that grants too little memory says "Out of memory") says
  // so, and what to try, instead of leaving the loading words up.
  let started = false;
  function couldNotStart(reason) {
    status.style.display = '';
    document.getElementById('progress').style.visibility = 'hidden';
    const memory = /memory/i.test(reason);
    say('Soundalike could not start' + (memory ? ': the browser did not give it the memory it needs. Close other tabs and apps, then reload the page.'
                                              : '. Reload the page; if this stays, try another browser, such as a recent Firefox, Chrome or Safari.'));
    window.soundalikeCannotPlay = reason;
    console.error('Soundalike could not start: ' + reason);
  }
  // (Engines name the place of a refused memory differently: the program's script, or the
  // page that made the constructor; its words say what it was.)
  window.addEventListener('error', (e) => {
    const what = e.message || String(e.error);
    if (!started && (/soundalike(\.worker)?\.js$/.test(e.filename || '') || /out of memory/i.test(what))) couldNotStart(what);
  });
  loadProgram();

  // The hidden field that brings up a phone's keyboard while the game edits a text. It starts
  // from the text being edited and is never changed under the keyboard, which may be composing
  // a word ("A", "An", "Ann") or correct one: each change goes to the game as the characters
  // taken away before the field's caret and the text put there, which the game applies at its
  // own caret. Enter, Backspace and the arrows of a real keyboard reach the game as keys.
  const keyboard = document.getElementById('keyboard');
  // Characters come from the field's changes only: its key presses never reach the game's own
  // key listener (registered later, so this one runs first).
  window.addEventListener('keypress', (e) => {
    if (e.target === keyboard) e.stopImmediatePropagation();
  }, true);
  let told = ''; // what the game has been told the field holds
  keyboard.addEventListener('input', () => {
    const was = Array.from(told), now = Array.from(keyboard.value);
    const caret = Array.from(keyboard.value.slice(0, keyboard.selectionEnd ?? keyboard.value.length)).length;
    // The change lies between what stayed before it and what stayed after the caret.
    let before = 0;
    while (before < caret && before < was.length && before < now.length && was[before] === now[before]) ++before;
    let after = 0;
    const room = Math.min(was.length, now.length) - before;
    while (after < room && after < now.length - caret &&
           was[was.length - 1 - after] === now[now.length - 1 - after]) ++after;
    const erased = was.length - after - before, added = now.slice(before, now.length - after).join('');
    told = keyboard.value;
    if (erased || added)
      Module.ccall('soundalike_edit_text', null, ['number', 'string'], [erased, added]);
  });
  let composing = false;
  keyboard.addEventListener('compositionstart', () => { composing = true; });
  keyboard.addEventListener('compositionend', () => { composing = false; });
  const holdAtEnd = () => keyboard.setSelectionRange(keyboard.value.length, keyboard.value.length);
  // The game's text changed by other means (a real keyboard's Backspace, its length limit).
  window.soundalikeKeyboardText = (text) => {
    if (composing || keyboard.value === text) return;
    keyboard.value = told = text;
    holdAtEnd();
  };
  let editing = false; // whether the game edits a text
  const focusKeyboardForTap = () => {
    if (editing) return;
    keyboard.focus({ preventScroll: true });
    setTimeout(() => { if (!editing && document.activeElement === keyboard) keyboard.blur(); }, 1000);
  };
  window.soundalikeKeyboard = (on, text) => {
    editing = !!on;
    keyboard.value = told = on ? text : '';
    if (on) {
      keyboard.focus({ preventScroll: true });
      holdAtEnd();
    } else {
      keyboard.blur();
      Module.canvas.focus({ preventScroll: true });
    }
  };

  // Touch becomes the mouse that the game's GLFW input reads: one finger presses, moves and
  // lifts the pointer. The browser's own handling (scrolling, zooming, the late compatibility
  // mouse events) is turned off for the canvas.
  const canvas = document.getElementById('canvas');
  let finger = null;
  const asMouse = (type, touch) => {
    canvas.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0,
      buttons: type === 'mouseup' ? 0 : 1, clientX: touch.clientX, clientY: touch.clientY,
      screenX: touch.screenX, screenY: touch.screenY }));
  };
  // Some phones (iOS) show their keyboard only for a focus given inside the finger's own event:
  // a tap that ends on a text field of the last frame focuses the hidden field at once, and the
  // game fills it when it starts editing (or it lets go again if the game does not).
  const overTextField = (t) => {
    try {
      const map = window.soundalikeUiMap(), ratio = map.pixelRatio || 1;
      const box = canvas.getBoundingClientRect();
      const x = (t.clientX - box.left) * ratio, y = (t.clientY - box.top) * ratio;
      return (map.controls || []).some((c) => c.kind === 'input' && x >= c.x && x < c.x + c.width &&
                                              y >= c.y && y < c.y + c.height);
    } catch { return false; }
  };
  const onTouch = (e) => {
    e.preventDefault();
    e.stopImmediatePropagation();
    for (const t of e.changedTouches) {
      if (e.type === 'touchstart' && finger === null) {
        finger = t.identifier;
        asMouse('mousemove', t);
        asMouse('mousedown', t);
      } else if (t.identifier === finger) {
        if (e.type === 'touchmove') asMouse('mousemove', t);
        else {
          asMouse('mousemove', t);
          asMouse('mouseup', t);
          finger = null;
          if (e.type === 'touchend' && overTextField(t)) focusKeyboardForTap();
        }
      }
    }
  };
  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel'])
    canvas.addEventListener(type, onTouch, { capture: true, passive: false });

  // When the player last touched, moved or typed: the game holds its drawing density still
  // around input, since a position waiting to be read is in the density it was made in.
  window.soundalikeLastInput = -1e9;
  const stamp = () => { window.soundalikeLastInput = performance.now(); };
  for (const type of ['touchstart', 'touchmove', 'touchend', 'mousedown', 'mousemove', 'mouseup',
                      'wheel', 'keydown', 'keyup', 'input'])
    window.addEventListener(type, stamp, { capture: true, passive: true });

  // For the browser tests: the controls on screen, in CSS pixels of the page.
  window.soundalikeUiMap = () => {
    const map = JSON.parse(Module.UTF8ToString(Module.ccall('soundalike_ui_map', 'number', [], [])));
    return map;
  };
  window.soundalikeFrameStats = () =>
    Module.UTF8ToString(Module.ccall('soundalike_frame_stats', 'number', [], []));
  // A phone's browser starts sound suspended until the player touches the page, and lets it
  // go on only from within a touch, click or key: every sound context the game opens (speakers,
  // microphone) is resumed from each of those while it is suspended.
  const soundContexts = [];
  const NativeContext = window.AudioContext || window.webkitAudioContext;
  if (NativeContext) {
    const Tracked = class extends NativeContext {
      constructor(...args) {
        super(...args);
        soundContexts.push(this);
        // After an interruption (a call, another app's sound) it plays on by itself where
        // the browser lets it, else at the next tap.
        this.addEventListener('statechange', () => {
          if (this.state === 'closed') soundContexts.splice(soundContexts.indexOf(this), 1);
          else if (this.state !== 'running') setTimeout(resumeSound, 0);
        });
      }
    };
    window.AudioContext = Tracked;
    if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
  }
  const resumeSound = () => {
    if (document.visibilityState === 'hidden') return;
    // 'interrupted': iOS stopped it for a call or an alarm.
    for (const c of soundContexts)
      if (c.state === 'suspended' || c.state === 'interrupted') c.resume().catch(() => {});
  };
  for (const type of ['touchend', 'mousedown', 'keydown', 'click'])
    window.addEventListener(type, resumeSound, { capture: true, passive: true });
  followPageVisibility(soundContexts, resumeSound);

  // A page out of sight (the phone locked, a call, another app in front) ends a take as when
  // its time is up, and its sound pauses; it plays on when the page is shown again.
  function followPageVisibility(contexts, resume) {
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState !== 'hidden') { resume(); return; }
      if (Module.calledRun) Module.ccall('soundalike_page_hidden', null, [], []);
      for (const c of contexts) if (c.state === 'running') c.suspend().catch(() => {});
    });
  }

  // The data folder, kept in the browser's IndexedDB (in the layout of emscripten's IDBFS,
  // which reads it back at the start) in the order the game wrote it, one file at a time in a
  // transaction of its own: a sound's file is stored before the catalog that lists it, as on
  // the desktop, and a page closed in the middle of a save loses at most the files not yet
  // stored, never leaves a file half stored. Every change to a path (a write, a rename onto
  // it, its removal) moves it to the end of the queue; its content is read when its turn
  // comes, so that each path is stored as it is after everything written before it.
  function keepDataFolder(root) {
    const queue = new Map(); // path -> true, in the order of each path's last change
    let FS = null, IDBFS = null, busy = false, timer = 0, askedToKeep = false;
    const temporary = /\.tmp-[A-Za-z0-9-]+$/; // renamed into place at once; never kept
    const ownSound = new RegExp('^' + root + '/sounds/\\d+\\.wav$');
    const changed = (path) => {
      if (typeof path !== 'string' || !(path === root || path.startsWith(root + '/'))) return;
      if (temporary.test(path)) return;
      queue.delete(path);
      queue.set(path, true);
      if (ownSound.test(path)) keepRecordings();
      if (!busy) { clearTimeout(timer); timer = setTimeout(storeNext, 20); }
    };
    // The browser may clear a site's storage when the device runs short of space, unless the
    // site's storage is persistent: asked for with the first sound of one's own.
    function keepRecordings() {
      if (askedToKeep || !navigator.storage || !navigator.storage.persist) return;
      askedToKeep = true;
      navigator.storage.persisted().then((kept) => kept || navigator.storage.persist())
        .then((kept) => console.log(kept ? 'The browser keeps your sounds.'
                                         : 'The browser may clear your sounds when space runs short.'))
        .catch(() => {});
    }
    function storeNext() {
      if (busy || queue.size === 0) return;
      busy = true;
      const path = queue.keys().next().value;
      queue.delete(path);
      let entry = null;
      try {
        if (FS.analyzePath(path).exists)
          IDBFS.loadLocalEntry(path, (err, e) => { if (err) throw err; entry = e; });
        // A copy: what is stored is the file as it is now, whatever is written to it next.
        if (entry && entry.contents) entry.contents = entry.contents.slice();
      } catch (e) {
        entry = null; // gone since: removed below
      }
      IDBFS.getDB(root, (err, db) => {
        if (err) return finished(err);
        let tx;
        try {
          tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        } catch (e) {
          return finished(e);
        }
        const store = tx.objectStore(IDBFS.DB_STORE_NAME);
        tx.oncomplete = () => finished(null);
        tx.onabort = () => finished(tx.error || new Error('aborted'));
        const step = (e) => { if (e) { try { tx.abort(); } catch {} } };
        if (entry) IDBFS.storeRemoteEntry(store, path, entry, step);
        else IDBFS.removeRemoteEntry(store, path, step);
      });
    }
    function finished(err) {
      busy = false;
      if (err) {
        console.error('Saving to the browser storage failed: ' + err);
        Module.ccall('soundalike_storage_failed', null, [], []);
      }
      storeNext();
    }
    // From now on every write, rename and removal in the data folder is kept.
    function watch(fs) {
      FS = fs;
      IDBFS = fs.filesystems.IDBFS;
      const pathOf = (target) => {
        if (typeof target === 'string') return target; // the system calls give whole paths
        if (target && target.path) return target.path; // a stream
        if (target && target.name !== undefined && target.parent) return FS.getPath(target); // a node
        return null;
      };
      for (const name of ['write', 'rename', 'unlink', 'rmdir', 'mkdir', 'truncate']) {
        const original = FS[name];
        FS[name] = function (...args) {
          const result = original.apply(this, args);
          if (name === 'rename') {
            changed(pathOf(args[0]));
            changed(pathOf(args[1]));
          } else {
            changed(pathOf(args[0]));
          }
          return result;
        };
      }
    }
    return { watch, idle: () => !busy && queue.size === 0 };
  }

  // The program: the .wasm and the packed fonts are fetched at once and counted as they come
  // (a bar shows how far the first download is), the script beside them.
  function loadProgram() {
    const sizes = {/*SIZES*/};
    const bar = document.getElementById('progress'), done = document.getElementById('progress-done');
    const got = {}, expected = {};
    const showProgress = () => {
      let have = 0, total = 0;
      for (const name of Object.keys(expected)) { have += got[name] || 0; total += expected[name]; }
      const share = total > 0 ? Math.min(1, have / total) : 0;
      done.style.width = (share * 100).toFixed(1) + '%';
      bar.setAttribute('aria-valuenow', String(Math.round(share * 100)));
    };
    const shown = setTimeout(() => { bar.style.visibility = 'visible'; }, 150); // not for a quick start
    const counted = (name) => fetch(name).then((response) => {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      const length = Number(response.headers.get('Content-Length')) || 0;
      expected[name] = sizes[name] || length; // compressed lengths count short: the bar may jump
      if (!response.body) return response;
      const reader = response.body.getReader();
      const body = new ReadableStream({
        async pull(controller) {
          const { done: end, value } = await reader.read();
          if (end) { controller.close(); return; }
          got[name] = (got[name] || 0) + value.byteLength;
          showProgress();
          controller.enqueue(value);
        },
      });
      return new Response(body, { headers: { 'Content-Type': response.headers.get('Content-Type') || '' } });
    });
    const failed = (e) => {
      console.error(e);
      say('Soundalike could not be loaded.');
    };
    // Kept by the service worker, the program goes to the compiler as the cache gives it,
    // which lets the browser keep the compiled code for the next start.
    const kept = !!navigator.serviceWorker && !!navigator.serviceWorker.controller;
    const wasm = kept ? fetch('soundalike.wasm') : counted('soundalike.wasm');
    const data = counted('soundalike.data').then((r) => r.arrayBuffer());
    Module.instantiateWasm = (imports, receive) => {
      wasm.then((response) => {
        const typed = kept ? response : new Response(response.body, { headers: { 'Content-Type': 'application/wasm' } });
        return WebAssembly.instantiateStreaming(typed, imports);
      }).then((made) => {
        clearTimeout(shown);
        receive(made.instance, made.module);
      }).catch(failed);
      return {};
    };
    data.then((packed) => {
      Module.getPreloadedPackage = (name) => (name.endsWith('soundalike.data') ? packed : null);
      const script = document.createElement('script');
      script.src = 'soundalike.js';
      script.onerror = () => say('Soundalike could not be loaded.');
      holdStorage(() => document.body.appendChild(script));
    }).catch(failed);
  }

  // One tab of the site at a time plays on the browser's storage: a second one would write
  // over the first one's saves. The lock lasts as long as the tab that holds it (the browser
  // lets go of it when the tab is closed, reloaded or crashes). A second tab says so instead
  // of loading the storage, and starts by itself once the first one is closed.
  function holdStorage(start) {
    if (!navigator.locks) { start(); return; }
    const name = 'soundalike-storage';
    const held = (lock) => {
      if (!lock) return null;
      status.style.display = '';
      say('Loading Soundalike…');
      start();
      return new Promise(() => {}); // kept until the tab goes
    };
    navigator.locks.request(name, { ifAvailable: true }, (lock) => {
      if (lock) return held(lock);
      say('Soundalike is already running in another tab of this browser. Close it to play here.');
      navigator.locks.request(name, held);
      return null;
    });
  }
})();
