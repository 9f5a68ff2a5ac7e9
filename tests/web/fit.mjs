// Does every page fit the phones players hold? On each page it visits, at 360 × 640, 390 × 844
// (with a notch and a home bar) and 412 × 915 CSS px upright, and on a phone on its side, the
// page's ui-map (window.soundalikeUiMap(): controls and texts with their boxes in canvas pixels,
// the pixel ratio, the safe area and the raised cards) must show every control at least 48 × 48
// CSS px and inside the safe area, no text under 12 CSS px, no two controls or texts on top of
// each other, no text over a control that is not its own, and what lies on a card (a popup, a
// tile, a row) wholly on it while nothing else touches it. The same rules as
// tests/support/FitCheck.cpp.
// Pictures of every page at 360 × 640, 540 × 960 and on its side go to SHOTS/fit/.
import fs from 'node:fs';
import path from 'node:path';

export const LEAST_CONTROL = 48; // CSS px
export const LEAST_TEXT = 12;

export const SIZES = [
  { name: '360x640', width: 360, height: 640, picture: true },
  { name: '390x844', width: 390, height: 844, insets: { top: 47, right: 0, bottom: 34, left: 0 } },
  { name: '412x915', width: 412, height: 915 },
  { name: 'landscape-740x360', width: 740, height: 360, picture: true },
  { name: '540x960', width: 540, height: 960, picture: true },
];

const rect = (j, ratio) => ({ x: (j.x || 0) / ratio, y: (j.y || 0) / ratio, w: (j.width || 0) / ratio, h: (j.height || 0) / ratio });
const overlap = (a, b) => Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x) > 1 &&
                          Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y) > 1;
const inside = (r, area) => r.x >= area.x - 0.5 && r.y >= area.y - 0.5 &&
                            r.x + r.w <= area.x + area.w + 0.5 && r.y + r.h <= area.y + area.h + 0.5;
const figures = (r) => `${r.w.toFixed(0)} × ${r.h.toFixed(0)} at (${r.x.toFixed(0)}, ${r.y.toFixed(0)})`;
const belongs = (textPath, controlPath) => textPath === controlPath || textPath.startsWith(controlPath + '/');

// The faults of one reading of the map, one line each, in CSS px.
export function faults(map) {
  const out = [];
  if (!map || !map.controls) return ['no ui-map'];
  const ratio = map.pixelRatio > 0 ? map.pixelRatio : 1;
  const safe = map.safeArea ? rect(map.safeArea, ratio)
                            : { x: 0, y: 0, w: map.window[0] / ratio, h: map.window[1] / ratio };
  const controls = [];
  for (const c of map.controls) {
    if (c.covered || c.clipped) continue; // under a popup, or half scrolled out of its list
    const r = rect(c, ratio);
    if (r.w < LEAST_CONTROL - 0.01 || r.h < LEAST_CONTROL - 0.01) out.push(`the control ${c.path} is ${figures(r)} CSS px`);
    if (!inside(r, safe)) out.push(`the control ${c.path} (${figures(r)}) leaves the safe area ${figures(safe)}`);
    controls.push({ r, path: c.path });
  }
  const texts = [];
  for (const t of map.textBoxes || []) {
    if (t.covered) continue;
    const px = t.px / ratio;
    if (px > 0 && px < LEAST_TEXT - 0.01) out.push(`the text "${t.text}" is ${px.toFixed(1)} CSS px`);
    if (t.clipped) continue;
    const r = rect(t, ratio);
    if (!inside(r, safe)) out.push(`the text "${t.text}" (${figures(r)}) leaves the safe area`);
    texts.push({ r, text: t.text, path: t.path });
  }
  // What lies on a card lies wholly on it, and nothing else touches it.
  for (const c of map.cards || []) {
    if (c.covered || c.clipped) continue;
    const card = rect(c, ratio);
    const against = (r, p, what) => {
      if (!overlap(r, card)) return;
      if (!belongs(p, c.path)) out.push(`${what} lies over the card ${c.path}`);
      else if (!inside(r, card)) out.push(`${what} sticks out of its card ${c.path}`);
    };
    for (const k of controls) against(k.r, k.path, `the control ${k.path}`);
    for (const t of texts) against(t.r, t.path, `the text "${t.text}"`);
  }
  for (let i = 0; i < controls.length; ++i)
    for (let j = i + 1; j < controls.length; ++j)
      if (controls[i].path !== controls[j].path && overlap(controls[i].r, controls[j].r))
        out.push(`the controls ${controls[i].path} and ${controls[j].path} overlap`);
  for (let i = 0; i < texts.length; ++i) {
    for (let j = i + 1; j < texts.length; ++j)
      if (texts[i].path !== texts[j].path && overlap(texts[i].r, texts[j].r))
        out.push(`the texts "${texts[i].text}" and "${texts[j].text}" overlap`);
    for (const c of controls)
      if (!belongs(texts[i].path, c.path) && overlap(texts[i].r, c.r))
        out.push(`the text "${texts[i].text}" lies over the control ${c.path}`);
  }
  return out;
}

// The smallest control side and text of a reading, in CSS px.
export function smallest(map) {
  const ratio = map.pixelRatio > 0 ? map.pixelRatio : 1;
  let control = Infinity, text = Infinity, controlPath = '', textShown = '';
  for (const c of map.controls || []) {
    if (c.covered || c.clipped) continue;
    const side = Math.min(c.width, c.height) / ratio;
    if (side < control) { control = side; controlPath = c.path; }
  }
  for (const t of map.textBoxes || [])
    if (!t.covered && t.px > 0 && t.px / ratio < text) { text = t.px / ratio; textShown = t.text; }
  return { control, controlPath, text, textShown };
}

// Puts the page at `size` (its safe-area insets too), waits for the game to draw at it, and
// returns the map's faults and smallest figures.
export async function fitAt(page, game, size) {
  await page.setViewportSize({ width: size.width, height: size.height });
  const insets = size.insets || { top: 0, right: 0, bottom: 0, left: 0 };
  await setInsets(page, insets);
  const want = size.width; // in CSS px: the map's window over its ratio
  await game.until(async () => {
    const m = await game.map();
    if (!m || !m.window || !m.safeArea) return false;
    const r = m.pixelRatio || 1;
    return Math.abs(m.window[0] / r - want) < 2 && Math.abs(m.safeArea.y / r - insets.top) < 1;
  }, 5000, `the page to draw at ${size.name}`);
  await page.waitForTimeout(350); // a resized canvas settles, a list scrolls into its bounds
  const map = await game.map();
  return { faults: faults(map), smallest: smallest(map), map };
}

// A phone's notch and home bar: Chromium's own safe-area emulation when it has one (the page's
// CSS env() then reads them, through viewport-fit=cover), else the page's override.
async function setInsets(page, insets) {
  if (!page._fitCdp) page._fitCdp = await page.context().newCDPSession(page);
  if (page._fitNative !== false) {
    try {
      await page._fitCdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
      page._fitNative = true;
      return;
    } catch {
      page._fitNative = false;
    }
  }
  await page.evaluate((i) => { window.soundalikeSafeArea = i; }, insets);
}

// The test: a walk through every page, each checked and pictured at every size.
export function fitTest({ url, shots }) {
  const dir = path.join(shots, 'fit');
  fs.mkdirSync(dir, { recursive: true });
  return async ({ context, page, game, log }) => {
    await context.grantPermissions(['microphone'], { origin: new URL(url).origin });
    const base = page.viewportSize();
    const problems = [];
    const table = [];
    const visit = async (name) => {
      for (const size of SIZES) {
        const { faults: found, smallest: least } = await fitAt(page, game, size);
        table.push(`${name.padEnd(28)} ${size.name.padEnd(18)} control ${least.control.toFixed(0).padStart(3)} px, text ${least.text.toFixed(1)} px`);
        for (const f of found) problems.push(`${name} at ${size.name}: ${f}`);
        if (size.picture) await page.screenshot({ path: path.join(dir, `${name}-${size.name}.png`) });
      }
      await page.setViewportSize(base);
      await setInsets(page, { top: 0, right: 0, bottom: 0, left: 0 });
      await page.waitForTimeout(300);
    };
    await page.goto(url);
    await game.waitFor('setMenu', 'Play', 60000);
    await page.waitForTimeout(500);
    await visit('main');
    for (const [caption, back] of [['How to play', 'setMenu'], ['Tips', 'setMenu'], ['About', 'setMenu'], ['Credits', 'setMenu']]) {
      await game.tap('setMenu', caption);
      await game.waitFor(back, 'Back');
      await visit(caption.toLowerCase().replace(/ /g, '-'));
      await game.tap(back, 'Back');
      await game.waitFor('setMenu', 'Play');
    }
    await game.tap('setMenu', 'Settings');
    await game.waitFor('accuracySelector');
    await visit('settings');
    await game.tap('confirmSettings');
    await game.waitFor('saveAccuracySettings');
    await visit('settings-confirmation');
    await game.tap('closeSettingAffirmation');
    await game.tap('exitSettings');
    await game.tap('setMenu', 'Categories');
    await game.waitFor('addCat');
    await visit('categories');
    await game.tap('editPage', 'Animals');
    await game.waitFor('addOne');
    await visit('category-edit');
    await game.tap('enablePopDelayed');
    await game.waitFor('saveCatName');
    await page.waitForTimeout(400);
    await visit('category-name-popup');
    await game.tap('disablePop');
    await game.tap('addOne');
    await game.waitFor('saveAndCloseEditablePopUp');
    await visit('sound-popup');
    await game.tap('enableconf');
    await game.waitFor('closeEditablePopUp');
    await visit('sound-popup-leave');
    await game.tap('closeEditablePopUp');
    await game.tap('exitSub');
    await game.waitFor('exitCat');
    await game.tap('exitCat');
    await game.waitFor('setMenu', 'Play');
    // A game of two, with its set-up pages; the round's screens as they come.
    const during = async (step) => { if (step !== 'recording-Bob') await visit('game-' + step); };
    await game.playGame(['Ann', 'Bob'], 'Animals', 1, 1000, during);
    await game.waitFor('changeState', '', 60000);
    await page.waitForTimeout(2000);
    await visit('results');
    await game.tap('changeState');
    await game.waitFor('backToHomeCat', '', 30000);
    await page.waitForTimeout(2000);
    await visit('final-ranking');
    fs.writeFileSync(path.join(dir, 'figures.txt'), table.join('\n') + '\n');
    console.log(table.map((l) => '     ' + l).join('\n'));
    if (problems.length) {
      log.push(...problems);
      throw new Error(`${problems.length} fault(s): ${problems.slice(0, 12).join('; ')}`);
    }
  };
}
