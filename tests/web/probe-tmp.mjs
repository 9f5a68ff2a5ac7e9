import { chromium } from 'playwright-core';
import { Proxy, firstPage } from './start.mjs';
const browser = await chromium.launch({ executablePath: '/tmp/chromium-2cores', args: ['--no-sandbox', '--enable-unsafe-swiftshader'] });
const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
const proxy = await new Proxy(process.argv[2], '/x').start();
for (let i = 0; i < 3; ++i) {
  const page = await context.newPage();
  const t0 = Date.now();
  await page.goto(proxy.url);
  await firstPage(page, 60000);
  const t = Date.now() - t0;
  const r = await page.evaluate(() => ({ nav: performance.getEntriesByType('navigation')[0].responseEnd | 0,
    res: performance.getEntriesByType('resource').map((e) => [e.name.split('/').pop(), e.startTime | 0, e.responseEnd | 0]),
    marks: performance.getEntriesByType('mark').map((m) => [m.name, m.startTime | 0]), stats: soundalikeFrameStats() }));
  console.log(i, t, JSON.stringify(r));
  await page.waitForTimeout(3000);
  await page.close();
}
await browser.close(); await proxy.stop();
