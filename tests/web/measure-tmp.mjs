import { chromium } from 'playwright-core';
import { Proxy, firstPage } from './start.mjs';
const [target, label] = process.argv.slice(2);
const runs = 3, out = { cold: [], warm: [], hung: [] };
for (let i = 0; i < runs; ++i) {
  const browser = await chromium.launch({ executablePath: '/tmp/chromium-2cores', args: ['--no-sandbox', '--enable-unsafe-swiftshader'] });
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  const proxy = await new Proxy(target, '/nonexistent').start();
  let page = await context.newPage();
  let t0 = Date.now();
  await page.goto(proxy.url);
  await firstPage(page, 120000);
  out.cold.push(Date.now() - t0);
  // kept: wait for the cache to fill
  for (let k = 0; k < 100; ++k) {
    const n = await page.evaluate(async () => { let n = 0; for (const key of await caches.keys()) n += (await (await caches.open(key)).keys()).length; return n; });
    if (n >= 9) break;
    await page.waitForTimeout(200);
  }
  await page.waitForTimeout(1000);
  await page.close();
  page = await context.newPage();
  t0 = Date.now();
  await page.goto(proxy.url);
  await firstPage(page, 120000);
  out.warm.push(Date.now() - t0);
  await page.close();
  if (i === 0) {
    proxy.hang = true;
    page = await context.newPage();
    t0 = Date.now();
    try {
      await page.goto(proxy.url, { timeout: 130000 });
      await firstPage(page, 130000 - (Date.now() - t0));
      out.hung.push(Date.now() - t0);
    } catch (e) { out.hung.push('>' + (Date.now() - t0)); }
  }
  await browser.close();
  await proxy.stop();
}
console.log(label, JSON.stringify(out));
