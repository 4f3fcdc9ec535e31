// A page served without cross-origin isolation cannot give the program its shared ring: it says
// so, naming the two headers, instead of staying blank.
import { withChromium } from './chromium.mjs';
import { check } from './page.mjs';

await withChromium(async (browser) => {
  const page = await browser.newPage();
  await page.goto(process.env.VANTREL_PLAIN_PAGE);
  await page.waitForSelector('#not-isolated:not([hidden])', { timeout: 10000 });
  const text = await page.$eval('#not-isolated', (element) => element.innerText);
  check('the page names both headers',
        text.includes('Cross-Origin-Opener-Policy: same-origin') &&
        text.includes('Cross-Origin-Embedder-Policy: require-corp'), text);
  check('no program was started', await page.$eval('#window-slot', (slot) => slot.children.length) === 0);
});
