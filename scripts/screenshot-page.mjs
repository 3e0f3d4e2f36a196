// The published page as a listener sees it, for scripts/screenshots:
// node scripts/screenshot-page.mjs PAGE 'YYYY-MM-DD HH:MM:SS' PICTURE
// Debian's chromium, headless, with its clock standing at that Sofia time.
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const [page_file, when, picture] = process.argv.slice(2);
// Sofia is at UTC+2 in winter, when the README's pictures are taken.
const at = new Date(when.replace(' ', 'T') + '+02:00');
const profile = mkdtempSync(join(tmpdir(), 'tallomar-screenshot-'));
try {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    timezoneId: 'Europe/Sofia',
    locale: 'en-GB',
    // Tall enough for the afternoon, when the pictures are taken.
    viewport: { width: 1280, height: 1450 },
  });
  const page = context.pages()[0] ?? (await context.newPage());
  await page.clock.install({ time: new Date(at.getTime() - 60_000) });
  await page.clock.pauseAt(at);
  await page.goto(pathToFileURL(page_file).href);
  await page.screenshot({ path: picture });
  await context.close();
} finally {
  rmSync(profile, { recursive: true, force: true });
}
