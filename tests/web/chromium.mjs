// Debian's chromium, headless, as the page's tests and benchmarks drive it: no browser is
// downloaded, and nothing of it reaches for the network beyond the page on 127.0.0.1. The
// browser gets a fresh profile, removed once it has gone.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

export async function withChromium(body) {
  const profile = mkdtempSync(join(tmpdir(), 'vantrel-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    return await body(browser);
  } finally {
    await browser.close();
    rmSync(profile, {recursive: true, force: true, maxRetries: 10});
  }
}
