// Taps the web build's controls by name, as the desktop's window tests click them: the page
// lists the shown controls with their boxes (window.soundalikeUiMap), in canvas pixels. The
// page is any engine's (engines/page.mjs).
export class WebGame {
  constructor(page) { this.page = page; }

  async map() {
    return this.page.evaluate(() => {
      try { return window.soundalikeUiMap ? soundalikeUiMap() : null; } catch { return null; }
    });
  }
  async controls() { const m = await this.map(); return m && m.controls ? m.controls : []; }
  async texts() { const m = await this.map(); return m && m.texts ? m.texts : []; }
  async capturing() { const m = await this.map(); return !!(m && m.capturing); }

  // A control by its operation and, when given, by its label or a text of its own tile or row
  // (the first, closest circle of texts around it).
  async find(name, label = '') { return this.pick(await this.map(), name, label); }
  pick(map, name, label = '') {
    const named = ((map && map.controls) || []).filter((c) => c.name === name);
    if (!label) return named[0] || null;
    return named.find((c) => c.label === label) ||
           named.find((c) => ((c.around || [])[0] || []).includes(label)) ||
           named.find((c) => ((c.around || [])[1] || []).includes(label)) || null;
  }
  async until(test, ms, what) {
    const end = Date.now() + ms;
    for (;;) {
      const v = await test();
      if (v) return v;
      if (Date.now() > end) throw new Error('timed out waiting for ' + what);
      await this.page.waitForTimeout(100);
    }
  }
  waitFor(name, label = '', ms = 20000) {
    return this.until(() => this.find(name, label), ms, name + (label ? ` "${label}"` : ''));
  }
  waitForText(text, shown = true, ms = 20000) {
    return this.until(async () => (await this.texts()).includes(text) === shown,
                      ms, (shown ? 'text ' : 'no more text ') + text);
  }
  // The box and the pixel ratio come from one reading of the map: the page may change its
  // canvas density between two readings.
  async tap(name, label = '') {
    // A control drawn faded (a turn's record button while the phone is handed over) does
    // not act yet: wait until it can.
    await this.until(async () => { const c = await this.find(name, label); return c && c.enabled !== false; },
                     20000, `${name}${label ? ` "${label}"` : ''} to be usable`);
    await this.page.waitForTimeout(250); // the page fades in
    const map = await this.map();
    const c = this.pick(map, name, label);
    if (!c) throw new Error(`${name} went away before it was tapped`);
    await this.touch(map, c);
    await this.page.waitForTimeout(150);
  }
  async tapControl(test) {
    const map = await this.map();
    const c = (map.controls || []).find(test);
    if (!c) throw new Error('no such control');
    await this.touch(map, c);
    await this.page.waitForTimeout(200);
    return c;
  }
  // A finger on the control's middle for a few frames, then lifted, as a player taps.
  async touch(map, c) {
    const ratio = map.pixelRatio || 1;
    await this.page.touch((c.x + c.width / 2) / ratio, (c.y + c.height / 2) / ratio, 100);
  }

  // Steps the settings page's accuracy selector to the wanted item and keeps it.
  async setAccuracy(accuracy) {
    await this.tap('setMenu', 'Settings');
    await this.waitFor('accuracySelector');
    for (let step = 0; step < 4; ++step) {
      const next = (await this.controls()).find((c) => c.kind === 'selector-next' && c.name === 'accuracySelector');
      if (!next) throw new Error('no accuracy selector');
      if (next.label === accuracy) {
        await this.tap('confirmSettings');
        await this.tap('saveAccuracySettings');
        await this.tap('exitSettings');
        return;
      }
      await this.tapControl((c) => c.kind === 'selector-next' && c.name === 'accuracySelector');
    }
    throw new Error('the accuracy ' + accuracy + ' is not offered');
  }

  // Enters the players, starts a game of a category's sounds (`sounds`: how many, drawn at
  // random, or a list of their names), and plays one turn of every player (the original
  // heard, a take of `takeMs`, Done).
  async playGame(players, category, sounds, takeMs, onRecording) {
    await this.tap('setMenu', 'Play');
    await this.waitFor('countField');
    if (onRecording) await onRecording('players');
    await this.type('countField', String(players.length));
    await this.tap('validateNumOfPlayers');
    for (const who of players) {
      await this.waitFor('playerName');
      await this.type('playerName', who);
      await this.tap('SetNameScreen');
      await this.page.waitForTimeout(700);
    }
    await this.waitFor('chooseSub', category);
    if (onRecording) await onRecording('categories');
    await this.tap('chooseSub', category);
    if (Array.isArray(sounds)) {
      await this.tap('ChooseQuestions');
      for (const sound of sounds) await this.tap('toggleChange', sound);
      if (onRecording) await onRecording('set-up');
      await this.tap('StartGameChoosenQuestions');
    } else {
      await this.tap('chooseRandomSounds');
      await this.waitFor('numQuestions');
      if (onRecording) await onRecording('set-up');
      await this.type('numQuestions', String(sounds));
      await this.tap('StartGame');
    }
    for (const [i, who] of players.entries()) {
      await this.waitFor('TransitionPlayer', who, 60000);
      await this.waitForText('Next player', false, 20000);
      // The next player's card has left and the turn's page is live: what the player now sees.
      await this.until(async () => {
        const m = await this.map();
        const play = m && this.pick(m, 'playSound', '');
        return m && !(m.cards || []).some((c) => c.path.includes('playerTransitionUI')) &&
               play && play.enabled !== false;
      }, 20000, 'the next player\'s card to go');
      // A turn begins with the sound: nothing to record before it was heard, and the page
      // names the category played.
      if (await this.find('record')) throw new Error('a record button before the sound was heard');
      if (!(await this.texts()).includes(category)) throw new Error('the turn does not name ' + category);
      if (onRecording) await onRecording(`turn-start-${who}`);
      await this.tap('playSound');
      await this.page.waitForTimeout(2500);
      await this.tap('record');
      await this.until(() => this.capturing(), 10000, 'the microphone to open');
      await this.page.waitForTimeout(takeMs);
      if (onRecording) await onRecording(`recording-${who}`);
      await this.tap('record');
      await this.until(async () => !(await this.capturing()), 5000, 'the recording to end');
      await this.page.waitForTimeout(500);
      await this.tap('TransitionPlayer');
      if (i + 1 < players.length) await this.waitFor('TransitionPlayer', players[i + 1], 30000);
    }
  }

  async type(field, text) {
    await this.tap(field);
    // One key at a time, a few frames apart, as fingers do.
    for (const key of ['Control+A', 'Backspace']) {
      await this.page.keyboard.press(key);
      await this.page.waitForTimeout(120);
    }
    await this.page.keyboard.type(text, { delay: 100 });
    await this.page.waitForTimeout(120);
    await this.page.keyboard.press('Enter');
    let held = null;
    await this.until(async () => { const c = await this.find(field); held = c && c.label; return !c || c.label === text; },
                     3000, `${field} to hold "${text}"`)
      .catch((e) => { throw new Error(`${e.message} (it holds "${held}")`); });
  }
}
