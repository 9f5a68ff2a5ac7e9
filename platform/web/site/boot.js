// Starts the game in the page: offline cache and cross-origin isolation through our service
// worker, the data folder kept in the browser's IndexedDB, then the WebAssembly program.
'use strict';
(function () {
  const status = document.getElementById('status');
  const say = (text) => { status.textContent = text; };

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
      }
      return reg;
    }).catch((e) => console.warn('No offline play: ' + e));
  }
  if (!window.crossOriginIsolated) {
    say('Preparing the game…');
    if (!('serviceWorker' in navigator)) say('This browser cannot run Soundalike (no threads).');
    return;
  }

  const dataDir = '/data';
  let syncing = false, again = false;
  // Every change under the data folder is written through to IndexedDB: at most one write
  // runs at a time, and changes made while it runs are written right after it.
  function persist() {
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) {
        console.error('Saving to the browser storage failed: ' + err);
        Module.ccall('soundalike_storage_failed', null, [], []);
      }
      if (again) { again = false; persist(); }
    });
  }
  window.soundalikePersisted = () => !syncing && !again;
  let scheduled = 0;
  const changed = (path) => {
    if (typeof path !== 'string' || !path.startsWith(dataDir)) return;
    clearTimeout(scheduled);
    scheduled = setTimeout(persist, 50);
  };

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
        // From now on every write, rename and removal in the data folder is kept.
        for (const name of ['write', 'rename', 'unlink', 'rmdir', 'mkdir', 'truncate']) {
          const original = FS[name];
          FS[name] = function (...args) {
            const result = original.apply(this, args);
            const target = name === 'write' ? args[0] && args[0].path : args[name === 'rename' ? 1 : 0];
            changed(typeof target === 'string' ? target : (target && target.path));
            if (name === 'rename') changed(args[0]);
            return result;
          };
        }
        Module.removeRunDependency('soundalike-storage');
      });
    }],
    onRuntimeInitialized: () => { status.style.display = 'none'; },
  };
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

  const script = document.createElement('script');
  script.src = 'soundalike.js';
  script.onerror = () => say('Soundalike could not be loaded.');
  document.body.appendChild(script);
})();
