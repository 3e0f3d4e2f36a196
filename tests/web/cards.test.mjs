// A programme's card and details in a real browser: the hosts on the card,
// the details opened by mouse and by keyboard with their names as a screen
// reader gets them, the picture from images/, the programme's own calendar,
// "Listen live" with the station's stream, and now.html with its picture.
import { after, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { generateSite, openPage, removeScratch, eventually } from './support.mjs';

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// Evening: Monday 20:00-22:00 and Wednesday 20:00-22:00.  Talk: Wednesday 09:00-10:00.
const SCHEDULE = `[event1]
ID=evening
EnabledEvent=1
UseDaysOfWeek=1
Days=0101000
Hours=000000000000000000001100
TimeType=1
[event2]
ID=talk
EnabledEvent=1
UseDaysOfWeek=1
Days=0001000
Hours=000000000100000000000000
TimeType=1
`;

// A PNG of one colour, made with node's own zlib.
function png(width, height) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (kind, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(kind, 4, 'latin1');
    data.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(width * 3, 0x60)]);
  const rows = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

const STREAM = 'https://stream.radio.example/live.mp3';
const sofia = (text) => new Date(`${text}+02:00`);

function publish() {
  const pictures = fs.mkdtempSync(path.join(fs.realpathSync('/tmp'), 'tallomar-pictures-'));
  const picture = path.join(pictures, 'evening.png');
  fs.writeFileSync(picture, png(300, 200));
  const logo = path.join(pictures, 'logo.png');
  fs.writeFileSync(logo, png(64, 64));
  const site = generateSite({
    schedule: SCHEDULE,
    selection: {
      version: 1,
      programs: [
        { event_id: 'evening', public_name: 'Evening Jazz', description: 'Standards and new records.', color: '#224466',
          hosts: 'Мария Петрова & Иван Иванов', url: 'https://radio.example/evening',
          listen_again_url: 'https://radio.example/evening/podcast', image: { source: picture, sha256: '' } },
        { event_id: 'talk', public_name: 'Morning Talk', color: '#A3511A' },
      ],
    },
    settings: { stream_url: STREAM, logo: { source: logo, sha256: '' } },
  });
  fs.rmSync(pictures, { recursive: true, force: true });
  return site;
}

after(removeScratch);


describe('a programme card', () => {
  const site = publish();
  const index = path.join(site, 'index.html');

  test('shows the hosts and opens the details by keyboard, with names, links and the programme calendar', async () => {
    const { page, seen, close } = await openPage(index, sofia('2025-01-06T20:30:00'));
    try {
      const card = page.locator('#week-view .program', { hasText: 'Evening Jazz' }).first();
      assert.equal(await card.locator('.program-hosts').textContent(), 'Мария Петрова & Иван Иванов');
      // Tab reaches the card, a button by its role and name to a screen reader; Enter opens its details.
      const button = page.getByRole('button', { name: 'Evening Jazz, 20:00 – 22:00' }).first();
      await page.locator('#week-view').focus();
      for (let i = 0; i < 10 && !(await button.evaluate((el) => el === document.activeElement)); i++) {
        await page.keyboard.press('Tab');
      }
      assert.equal(await button.evaluate((el) => el === document.activeElement), true);
      assert.equal(await button.getAttribute('aria-haspopup'), 'dialog');
      await page.keyboard.press('Enter');
      const dialog = page.getByRole('dialog', { name: 'Evening Jazz' });
      await dialog.waitFor();
      assert.equal(await page.evaluate(() => document.activeElement.id), 'details-close');
      assert.equal(await dialog.locator('.details-hosts').textContent(), 'Мария Петрова & Иван Иванов');
      assert.equal(await dialog.locator('.details-description').textContent(), 'Standards and new records.');
      assert.deepEqual(await dialog.locator('.details-times li').allTextContents(),
        ['Monday: 20:00 – 22:00', 'Wednesday: 20:00 – 22:00']);
      const links = await dialog.getByRole('link').evaluateAll((all) => all.map((a) => [a.textContent, a.getAttribute('href')]));
      assert.deepEqual(links, [
        ['Programme page', 'https://radio.example/evening'],
        ['Listen again', 'https://radio.example/evening/podcast'],
        ['Add this programme to your calendar', 'programs/evening.ics'],
      ]);
      assert.ok(fs.existsSync(path.join(site, 'programs', 'evening.ics')));
      // The picture comes from images/ beside the page, and loads.
      await eventually(() => dialog.locator('img').evaluate((img) => img.complete && img.naturalWidth === 300));
      assert.equal(await dialog.locator('img').getAttribute('src'), 'images/evening.png');
      // Escape closes the details and the focus goes back to the card.
      await page.keyboard.press('Escape');
      await eventually(async () => !(await dialog.isVisible()));
      assert.equal(await page.evaluate(() => document.activeElement.closest('.program').dataset.eventId), 'evening');
      // A programme without card keeps its calendar alone; the mouse opens it too.
      await page.locator('#week-view .program', { hasText: 'Morning Talk' }).click();
      const talk = page.getByRole('dialog', { name: 'Morning Talk' });
      await talk.waitFor();
      assert.deepEqual(await talk.getByRole('link').allTextContents(), ['Add this programme to your calendar']);
      assert.equal(await talk.locator('.details-image').count(), 0);
      assert.deepEqual(seen.errors, []);
      assert.deepEqual(seen.blockedByPolicy, []);
      assert.deepEqual(seen.requests.filter((url) => !url.startsWith('file:')), []);
    } finally {
      await close();
    }
  });

  test('"Listen live" goes to the stream from the header and from the live box, beside the logo', async () => {
    const { page, close } = await openPage(index, sofia('2025-01-06T20:30:00'));
    try {
      const logo = page.locator('.brand-icon img');
      assert.equal(await logo.getAttribute('src'), 'images/_logo-small.png');
      await eventually(() => logo.evaluate((img) => img.complete && img.naturalWidth === 128));
      for (const id of ['listen-live', 'now-listen']) {
        const link = page.locator(`#${id}`);
        assert.equal(await link.isVisible(), true, id);
        assert.equal(await link.getAttribute('href'), STREAM);
        assert.equal(await link.textContent(), 'Listen live');
      }
    } finally {
      await close();
    }
  });

  test('has no accessibility violation with the details open', async () => {
    const { page, close } = await openPage(index, sofia('2025-01-06T20:30:00'));
    try {
      await page.locator('#week-view .program', { hasText: 'Evening Jazz' }).first().click();
      await page.getByRole('dialog').waitFor();
      await page.clock.resume();
      await page.evaluate(axeSource);
      const violations = await page.evaluate(async () => {
        const result = await window.axe.run(document, {
          runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
        });
        return result.violations.map((v) => `${v.id}: ${v.nodes.length} (${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')})`);
      });
      assert.deepEqual(violations, []);
    } finally {
      await close();
    }
  });

  test('now.html shows the small picture, the hosts and "Listen live"', async () => {
    const { page, seen, close } = await openPage(path.join(site, 'now.html'), sofia('2025-01-06T20:30:00'));
    try {
      assert.equal(await page.locator('#on-air-title').textContent(), 'Evening Jazz');
      assert.equal(await page.locator('#on-air-hosts').textContent(), 'Мария Петрова & Иван Иванов');
      await eventually(() => page.locator('#on-air-image').evaluate((img) => img.complete && img.naturalWidth === 128));
      const listen = page.getByRole('link', { name: 'Listen live' });
      assert.equal(await listen.getAttribute('href'), STREAM);
      assert.deepEqual(seen.errors, []);
      assert.deepEqual(seen.blockedByPolicy, []);
    } finally {
      await close();
    }
  });
});
