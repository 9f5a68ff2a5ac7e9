// A second tab of the site on the same browser storage: it says the game runs in another tab
// and loads nothing, and starts by itself once that tab is gone (closed, or gone elsewhere).
// (A crashed tab lets go of its lock as well; tabs of one site share a renderer here, so a
// crash would take both.)
import { WebGame } from './driver.mjs';

const busy = 'already running in another tab';

export const secondTab = (url) => async ({ context, page, game, log }) => {
  const openTab = async () => {
    const tab = await context.newPage();
    tab.on('console', (m) => log.push('[tab] ' + m.text()));
    await tab.goto(url);
    return tab;
  };
  const waiting = async (tab) => {
    await tab.waitForFunction((text) => document.getElementById('status').textContent.includes(text),
                              busy, { timeout: 30000 });
    // Not a byte of the game ran there: no program, no storage mounted.
    await tab.waitForTimeout(1500);
    const loaded = await tab.evaluate(() => !!(window.Module && window.Module.FS));
    if (loaded) throw new Error('the second tab loaded the game and its storage');
  };

  await page.goto(url);
  await game.waitFor('setMenu', 'Play', 60000);
  const second = await openTab();
  await waiting(second);

  // The first tab is closed without a word (no unload handler runs): its lock goes with it,
  // and the waiting tab starts.
  await page.close({ runBeforeUnload: false });
  await new WebGame(second).waitFor('setMenu', 'Play', 60000);
  await second.waitForFunction(() => !!window.Module.FS.analyzePath('/data/Catalog').exists, null,
                               { timeout: 10000 });

  // A third waits for the second, and starts when the second goes to another page.
  const third = await openTab();
  await waiting(third);
  await second.goto('about:blank');
  await new WebGame(third).waitFor('setMenu', 'Play', 60000);
};
