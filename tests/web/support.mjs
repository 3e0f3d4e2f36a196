// What the browser tests share: the generator and the page builder run in
// scratch folders, and Debian's chromium opened on a page with a clock that
// stands still.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

export const binaryDir = process.env.TALLOMAR_BINARY_DIR ?? path.resolve(import.meta.dirname, '../../build');
export const sourceDir = path.resolve(import.meta.dirname, '../..');
export const screenshotDir = process.env.TALLOMAR_SCREENSHOTS;

const scratch = [];

export function scratchDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  scratch.push(dir);
  return dir;
}

export function removeScratch() {
  for (const dir of scratch.splice(0)) fs.rmSync(dir, { recursive: true, force: true });
}

// Runs the stand-alone generator at `when` (faketime's notation) on the
// scheduler file `schedule` and the selection `selection` (text or object),
// with `settings` (object) on a computer in the time zone `zone`; returns the
// folder it wrote into.
export function generateSite({ schedule, selection, settings = {}, zone = 'Europe/Sofia', when = '2025-01-08 12:00:00' }) {
  const dir = scratchDir('tallomar-web-');
  fs.writeFileSync(path.join(dir, 'Admin.sdl'), schedule);
  fs.writeFileSync(path.join(dir, 'public_calendar.json'),
    typeof selection === 'string' ? selection : JSON.stringify(selection));
  fs.writeFileSync(path.join(dir, 'settings.json'),
    JSON.stringify({ admin_sdl: 'Admin.sdl', ...settings, export_directory: 'site' }));
  // The browser is ours to start, not the desktop's.
  fs.mkdirSync(path.join(dir, 'bin'));
  fs.writeFileSync(path.join(dir, 'bin', 'xdg-open'), '#!/bin/sh\nexit 0\n', { mode: 0o755 });
  const result = spawnSync('faketime', [when, path.join(binaryDir, 'tallomar-website')], {
    cwd: dir,
    env: { ...process.env, TZ: zone, PATH: `${path.join(dir, 'bin')}:${process.env.PATH}` },
    encoding: 'utf8',
  });
  assert.equal(result.status, 0, result.stderr);
  assert.match(result.stdout, /\nGenerated: site\/index\.html\n$/);
  return path.join(dir, 'site');
}

// The demo station's site (demo/) as published at `when`.
export function generateDemo(when, settings = {}) {
  const demo = path.join(sourceDir, 'demo');
  return generateSite({
    schedule: fs.readFileSync(path.join(demo, 'Admin.sdl'), 'utf8'),
    selection: fs.readFileSync(path.join(demo, 'public_calendar.json'), 'utf8'),
    settings,
    when,
  });
}

// Writes index.html (and now.html) for hand-made program entries with the
// page builder itself (build/web_page_writer), for entries that the generator
// never makes; the week is that of `monday`.
export function writePages(entries, monday = '2025-01-06') {
  const dir = scratchDir('tallomar-entries-');
  const result = spawnSync(path.join(binaryDir, 'web_page_writer'),
    [path.join(dir, 'index.html'), monday, path.join(dir, 'now.html')], {
      input: JSON.stringify(entries),
      encoding: 'utf8',
    });
  assert.equal(result.status, 0, result.stderr);
  return dir;
}

export function writePage(entries, monday) {
  return path.join(writePages(entries, monday), 'index.html');
}

// Waits until `condition()` holds, polling; fails after `ms`.
export async function eventually(condition, ms = 20_000) {
  const deadline = Date.now() + ms;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`not met within ${ms} ms: ${condition}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Opens `url` (a file or an address) in a fresh browser whose clock stands
// still at `at`.
export async function openPage(url, at, { timezoneId = 'Europe/Sofia', locale = 'en-GB', viewport = { width: 1600, height: 1000 }, profile } = {}) {
  const context = await chromium.launchPersistentContext(profile ?? scratchDir('tallomar-profile-'), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
    timezoneId,
    locale,
    viewport,
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const seen = { dialogs: [], errors: [], requests: [], blockedByPolicy: [] };
  page.on('dialog', (dialog) => {
    seen.dialogs.push(dialog.message());
    dialog.dismiss();
  });
  page.on('pageerror', (error) => seen.errors.push(error.message));
  page.on('request', (request) => seen.requests.push(request.url()));
  // Requests that the page's content policy stopped before they left the browser.
  page.on('requestfailed', (request) => {
    if (request.failure()?.errorText === 'csp') seen.blockedByPolicy.push(request.url());
  });
  await page.clock.install({ time: new Date(at.getTime() - 60_000) });
  await page.clock.pauseAt(at);
  await page.goto(url.includes('://') ? url : pathToFileURL(url).href);
  return { page, seen, close: () => context.close() };
}
