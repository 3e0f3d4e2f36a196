// The demo station's published site as listeners use it: the week's edges,
// overlapping programs, a page left up after its week, accessibility, phones,
// paper, a browser in another zone or language, the calendar feed and the
// "now and next" page for the station's own site.
//
// The site is written by build/tallomar-website from demo/ at a fixed time
// (faketime: Wednesday 16 December 2026, week of Monday 14 December) and
// opened in Debian's chromium with a fixed clock.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';
import { eventually, generateDemo, openPage, removeScratch, scratchDir, screenshotDir, writePage } from './support.mjs';

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// Sofia's clock in December is UTC+2.
const sofia = (text) => new Date(`${text}+02:00`);
const PUBLISHED = '2026-12-16 12:00:00';
const DESKTOP = { width: 1366, height: 900 };
const PHONE = { width: 390, height: 844 };
// An A4 and a US Letter sheet, landscape, less the page's 10 mm margins, in CSS pixels.
const A4_LANDSCAPE = { width: Math.floor((297 - 20) * 96 / 25.4), height: Math.floor((210 - 20) * 96 / 25.4) };
const LETTER_LANDSCAPE = { width: Math.floor(11 * 96 - 20 * 96 / 25.4), height: Math.floor(8.5 * 96 - 20 * 96 / 25.4) };

let site;
let bulgarianSite;

before(() => {
  site = generateDemo(PUBLISHED);
  bulgarianSite = generateDemo(PUBLISHED, { page_language: 'bg' });
});

after(removeScratch);

const index = () => path.join(site, 'index.html');

function shoot(name) {
  if (!screenshotDir) return null;
  fs.mkdirSync(screenshotDir, { recursive: true });
  return path.join(screenshotDir, name);
}

// The columns as drawn: heading, and each card's time text and box.
function columns(page) {
  return page.evaluate(() => {
    const headings = [...document.querySelectorAll('.day-heading')].map((h) => h.textContent);
    return [...document.querySelectorAll('.day-column')].map((column, i) => {
      const box = column.getBoundingClientRect();
      return {
        heading: headings[i],
        top: box.top,
        bottom: box.bottom,
        left: box.left,
        right: box.right,
        cards: [...column.querySelectorAll('.program')].map((card) => {
          const rect = card.getBoundingClientRect();
          return {
            time: card.querySelector('.program-time').textContent,
            title: card.querySelector('.program-title').textContent,
            top: rect.top, bottom: rect.bottom, left: rect.left, right: rect.right,
            live: card.classList.contains('is-live'),
          };
        }),
      };
    });
  });
}

// Pairs of cards of one column whose boxes share some area.
function intersecting(drawn) {
  const pairs = [];
  for (const column of drawn) {
    column.cards.forEach((a, i) => column.cards.slice(i + 1).forEach((b) => {
      if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) {
        pairs.push(`${column.heading}: ${a.time} ${a.title} / ${b.time} ${b.title}`);
      }
    }));
  }
  return pairs;
}

const text = (page, selector) => page.locator(selector).textContent();
const shown = (page, selector) => page.locator(selector).isVisible();

describe('the published week', () => {
  test('runs from Monday 00:00 to Sunday 24:00: nothing of the next week in Monday', async () => {
    const { page, seen, close } = await openPage(index(), sofia('2026-12-16T12:00:00'), { viewport: DESKTOP });
    try {
      assert.equal(await text(page, '.week-label'), 'Dec 14 – Dec 20, 2026');
      const drawn = await columns(page);
      const monday = drawn[0];
      assert.deepEqual(monday.cards.map((card) => card.time),
        ['00:05 – 04:05', '06:05 – 10:05', '12:05 – 14:05', '14:05 – 17:05', '19:05 – 22:05', '22:05 – 24:00']);
      // Sunday night runs to the bottom of Sunday and says when it really ends.
      const sunday = drawn[6];
      const last = sunday.cards[sunday.cards.length - 1];
      assert.deepEqual([last.time, last.title], ['22:05 – 04:05', 'Night Jazz']);
      assert.ok(Math.abs(last.bottom - (sunday.bottom - 5)) < 1, `${last.bottom} ${sunday.bottom}`);
      assert.deepEqual(intersecting(drawn), []);
      assert.deepEqual(seen.errors, []);
      const desktop = shoot('page-desktop.png');
      if (desktop) await page.screenshot({ path: desktop });
    } finally {
      await close();
    }
  });

  test('draws programs that overlap side by side', async () => {
    const entry = (id, day, date, from, to) => ({
      event_id: id, title: `Show ${id}`, description: '', color: '#224466',
      start: `${date}T${from}:00`, end: `${date}T${to}:00`, day, start_time: from, end_time: to,
    });
    // Each row: the entries of one column and the lanes (of how many) that
    // each card must get, in entry order.
    const rows = [
      { entries: [entry('a', 'Monday', '2025-01-06', '10:00', '12:00'), entry('b', 'Monday', '2025-01-06', '11:00', '13:00'),
        entry('c', 'Monday', '2025-01-06', '11:30', '12:30'), entry('d', 'Monday', '2025-01-06', '13:00', '14:00')],
      lanes: [[0, 3], [1, 3], [2, 3], [0, 1]] },
      // A short card is drawn taller than its minutes: what it covers counts.
      { entries: [entry('e', 'Tuesday', '2025-01-07', '20:00', '20:10'), entry('f', 'Tuesday', '2025-01-07', '20:20', '21:00')],
        lanes: [[0, 2], [1, 2]] },
      // Listed out of order, the later one first.
      { entries: [entry('g', 'Wednesday', '2025-01-08', '09:00', '10:00'), entry('h', 'Wednesday', '2025-01-08', '08:00', '09:30')],
        lanes: [[1, 2], [0, 2]] },
      { entries: [entry('i', 'Thursday', '2025-01-09', '09:00', '10:00'), entry('j', 'Thursday', '2025-01-09', '10:00', '11:00')],
        lanes: [[0, 1], [0, 1]] },
    ];
    const file = writePage(rows.flatMap((row) => row.entries));
    const { page, seen, close } = await openPage(file, sofia('2025-01-08T12:00:00'));
    try {
      const drawn = await columns(page);
      assert.deepEqual(intersecting(drawn), []);
      rows.forEach((row, i) => {
        const column = drawn[i];
        const inner = column.right - column.left - 10;
        const lanes = column.cards.map((card) => {
          const count = Math.round(inner / (card.right - card.left + 4));
          return [Math.round((card.left - column.left - 5) / (inner / count)), count];
        });
        assert.deepEqual(lanes, row.lanes, column.heading);
      });
      assert.deepEqual(seen.errors, []);
    } finally {
      await close();
    }
  });

  test('says when the week shown is not the current one and marks nothing live', async () => {
    const notice = 'This program guide covers Dec 14 – Dec 20, 2026. A newer one may not have been published yet.';
    const cases = [
      // In the week, Lunchtime Hits on air: no notice.
      { at: '2026-12-16T12:30:00', stale: false, live: ['Lunchtime Hits'] },
      // Sunday night's program is really still on, but the guide is a week old.
      { at: '2026-12-21T02:00:00', stale: true, live: [] },
      { at: '2026-12-23T12:30:00', stale: true, live: [] },
      { at: '2026-12-09T12:30:00', stale: true, live: [] },
      { at: '2026-12-13T23:59:59', stale: true, live: [] },
      { at: '2026-12-14T00:00:00', stale: false, live: [] },
    ];
    for (const c of cases) {
      const { page, close } = await openPage(index(), sofia(c.at), { viewport: DESKTOP });
      try {
        const drawn = await columns(page);
        const live = drawn.flatMap((column) => column.cards.filter((card) => card.live).map((card) => card.title));
        assert.deepEqual(live, c.live, c.at);
        assert.equal(await shown(page, '#stale-notice'), c.stale, c.at);
        // In the week the box names the program on air, or else the next one.
        assert.equal(await shown(page, '#now-playing'), !c.stale, c.at);
        if (c.stale) {
          assert.equal(await text(page, '#stale-notice'), notice);
          const [noticeBox, gridBox] = await Promise.all(['#stale-notice', '#week-view'].map((s) => page.locator(s).boundingBox()));
          assert.ok(noticeBox.y + noticeBox.height <= gridBox.y, 'above the grid');
        }
      } finally {
        await close();
      }
    }
  });
});

describe('the page for everyone', () => {
  test('has no accessibility violation on a desktop and on a phone', async () => {
    for (const viewport of [DESKTOP, PHONE]) {
      const { page, close } = await openPage(index(), sofia('2026-12-16T12:30:00'), { viewport });
      try {
        // axe waits on timers of its own: the clock runs on from here.
        await page.clock.resume();
        await page.evaluate(axeSource);
        const violations = await page.evaluate(async () => {
          const result = await window.axe.run(document, {
            runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
          });
          return result.violations.map((v) => `${v.id}: ${v.nodes.length} (${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')})`);
        });
        assert.deepEqual(violations, [], `${viewport.width} px`);
      } finally {
        await close();
      }
    }
  });

  test('can be used from the keyboard, with the focus in view', async () => {
    const { page, close } = await openPage(index(), sofia('2026-12-16T12:30:00'), { viewport: PHONE, timezoneId: 'America/New_York' });
    try {
      const reached = [];
      for (let i = 0; i < 20 && !reached.includes('week-view'); i++) {
        await page.keyboard.press('Tab');
        const focus = await page.evaluate(() => {
          const element = document.activeElement;
          const style = getComputedStyle(element);
          return { id: element.id || element.textContent, outline: style.outlineStyle, width: parseFloat(style.outlineWidth) };
        });
        assert.ok(focus.outline !== 'none' && focus.width >= 2, `focus shows on ${focus.id}`);
        reached.push(focus.id);
      }
      assert.ok(['calendar-link', 'time-toggle', 'week-view'].every((id) => reached.includes(id)), reached.join(', '));
      // The focused grid scrolls with the arrow keys.
      const before = await page.locator('#week-view').evaluate((grid) => grid.scrollLeft);
      await page.keyboard.press('ArrowRight');
      await eventually(async () => (await page.locator('#week-view').evaluate((grid) => grid.scrollLeft)) > before);
    } finally {
      await close();
    }
  });

  test('keeps the day headings in view while the page scrolls', async () => {
    const { page, close } = await openPage(index(), sofia('2026-12-16T12:30:00'), { viewport: { width: 1366, height: 700 } });
    try {
      // The afternoon at the top of the window.
      await page.evaluate(() => {
        const grid = document.getElementById('week-view');
        window.scrollTo(0, grid.getBoundingClientRect().top + window.scrollY + 54 + 15 * 72);
      });
      await eventually(() => page.evaluate(() => window.scrollY > 1000));
      const headings = await page.evaluate(() => [...document.querySelectorAll('.day-heading')].map((h) => {
        const rect = h.getBoundingClientRect();
        return { text: h.textContent, top: Math.round(rect.top), visible: rect.bottom <= window.innerHeight };
      }));
      assert.deepEqual(headings, ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday']
        .map((day) => ({ text: day, top: 0, visible: true })));
    } finally {
      await close();
    }
  });

  test('opens a phone on today and jumps between days with the day buttons', async () => {
    const { page, close } = await openPage(index(), sofia('2026-12-17T09:00:00'), { viewport: PHONE });
    try {
      const inView = () => page.evaluate(() => {
        const grid = document.getElementById('week-view').getBoundingClientRect();
        const hours = document.querySelector('.time-column').getBoundingClientRect();
        return [...document.querySelectorAll('.day-column')]
          // The column that starts where the hours end.
          .filter((column) => Math.abs(column.getBoundingClientRect().left - hours.right) < 2 && column.getBoundingClientRect().left < grid.right)
          .map((column) => column.dataset.day);
      });
      assert.deepEqual(await inView(), ['Thursday']);
      // Scrolled to the current hour, 09:00, with today's button marked.
      assert.equal(await page.locator('#week-view').evaluate((grid) => grid.scrollTop), 9 * 72);
      assert.deepEqual(await page.locator('#day-nav button[aria-current="date"]').allTextContents(), ['Thursday']);
      assert.equal(await page.locator('#day-nav button.is-today').count(), 1);
      assert.ok(await page.getByRole('button', { name: 'Saturday' }).isVisible());
      const phone = shoot('page-phone.png');
      if (phone) await page.screenshot({ path: phone });
      await page.getByRole('button', { name: 'Saturday' }).click();
      await eventually(async () => (await inView()).join() === 'Saturday');
      await page.getByRole('button', { name: 'Monday' }).click();
      await eventually(async () => (await inView()).join() === 'Monday');
    } finally {
      await close();
    }
    // A desktop shows every day and no day buttons.
    const desktop = await openPage(index(), sofia('2026-12-17T09:00:00'), { viewport: DESKTOP });
    try {
      assert.equal(await desktop.page.getByRole('button', { name: 'Saturday' }).isVisible(), false);
    } finally {
      await desktop.close();
    }
  });

  test('prints on light paper, the week across a landscape sheet, cards marked by their colour and never cut', async () => {
    for (const [sheet, viewport] of [['A4', A4_LANDSCAPE], ['Letter', LETTER_LANDSCAPE]]) {
      const { page, close } = await openPage(index(), sofia('2026-12-16T12:30:00'), { viewport });
      try {
        await page.emulateMedia({ media: 'print' });
        const printed = await page.evaluate(() => {
          const body = getComputedStyle(document.body);
          const sheets = [...document.querySelectorAll('.print-sheet')];
          const card = [...document.querySelectorAll('.print-view .program')].find((c) => c.textContent.includes('Night Jazz'));
          const cardStyle = getComputedStyle(card);
          const visible = (selector) => [...document.querySelectorAll(selector)].some((e) => e.checkVisibility());
          const cut = [...document.querySelectorAll('.print-day .program')].filter((c) => {
            const box = c.getBoundingClientRect();
            const day = c.parentElement.getBoundingClientRect();
            return box.top < day.top - 0.5 || box.bottom > day.bottom + 0.5;
          }).map((c) => c.textContent);
          const scrolls = [...document.querySelectorAll('*')].filter((e) => {
            const style = getComputedStyle(e);
            return e.checkVisibility() && ['auto', 'scroll'].some((v) => [style.overflowX, style.overflowY].includes(v));
          }).map((e) => e.className);
          return {
            background: [body.backgroundColor, body.backgroundImage],
            text: body.color,
            pageOverflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
            sheetsOverflow: sheets.map((s) => s.scrollWidth - s.clientWidth),
            scrolls,
            // The first sheet shares its page with the header.
            pagesFit: sheets.every((s, i) => s.getBoundingClientRect().height + (i === 0 ? s.getBoundingClientRect().top : 0) <= 718),
            breaks: sheets.map((s) => getComputedStyle(s).breakBefore),
            card: [cardStyle.backgroundColor, cardStyle.color, cardStyle.borderLeftColor, parseFloat(cardStyle.borderLeftWidth) >= 4],
            cut,
            screenOnly: visible('.week-grid, .now-playing, .program-progress, .current-time-line, .day-nav, .actions'),
            days: sheets.map((s) => s.querySelectorAll('.print-day').length),
          };
        });
        assert.deepEqual(printed, {
          background: ['rgb(255, 255, 255)', 'none'],
          text: 'rgb(17, 17, 17)',
          pageOverflow: 0,
          sheetsOverflow: printed.breaks.map(() => 0),
          scrolls: [],
          pagesFit: true,
          breaks: ['auto', ...printed.breaks.slice(1).map(() => 'page')],
          card: ['rgb(255, 255, 255)', 'rgb(17, 17, 17)', 'rgb(31, 58, 147)', true],
          cut: [],
          screenOnly: false,
          days: printed.breaks.map(() => 7),
        }, sheet);
        // The whole week on one sheet.
        assert.deepEqual(printed.breaks, ['auto'], sheet);
        const pdf = await page.pdf({ format: sheet, landscape: true, printBackground: true });
        assert.equal(pdf.toString('latin1').match(/\/Type\s*\/Page\b/g).length, 1, sheet);
        const file = shoot(`page-print-${sheet}.pdf`);
        if (file) fs.writeFileSync(file, pdf);
      } finally {
        await close();
      }
    }
  });

  test('writes the live times on the 24-hour clock whatever the browser language', async () => {
    for (const locale of ['en-US', 'en-GB', 'bg-BG', 'ar-EG']) {
      const { page, close } = await openPage(index(), sofia('2026-12-16T20:00:00'), { locale });
      try {
        assert.equal(await text(page, '#now-title'), 'Evening Chill', locale);
        assert.equal(await text(page, '#now-time'), '19:05 – 22:05', locale);
      } finally {
        await close();
      }
    }
  });
});

describe("the listener's own time", () => {
  test('offers a zone that differs, redraws the week in it and remembers the choice', async () => {
    const profile = scratchDir('tallomar-profile-');
    const options = { timezoneId: 'America/New_York', viewport: DESKTOP, profile };
    // Lunchtime Hits, 12:05-14:05 in Sofia, is on air: 05:05-07:05 in New York.
    let opened = await openPage(index(), sofia('2026-12-16T13:00:00'), options);
    try {
      const { page } = opened;
      const toggle = page.locator('#time-toggle');
      assert.equal(await toggle.textContent(), 'Show in my time (America/New_York)');
      assert.equal(await text(page, '#zone-note'), 'All times shown in Europe/Sofia');
      await toggle.click();
      await eventually(async () => (await toggle.textContent()) === 'Show in station time (Europe/Sofia)');
      const drawn = await columns(page);
      assert.deepEqual(drawn.map((column) => column.heading), ['Sunday, Dec 13', 'Monday, Dec 14', 'Tuesday, Dec 15',
        'Wednesday, Dec 16', 'Thursday, Dec 17', 'Friday, Dec 18', 'Saturday, Dec 19', 'Sunday, Dec 20']);
      // Monday's first program in Sofia, 00:05, is Sunday 17:05 in New York: 7 hours earlier.
      const first = drawn[0].cards[0];
      assert.deepEqual([first.time, first.title], ['17:05 – 21:05', 'Night Jazz']);
      assert.equal(Math.round(first.top - drawn[0].top), 17 * 72 + 6);
      // A program over the listener's midnight (Morning Coffee, 06:05-10:05 in
      // Sofia) gives two parts, one a day; the halves of one over Sofia's
      // midnight (Night Jazz, 22:05-04:05) are one card again.  The part after
      // the listener's midnight says where the program really starts.
      assert.deepEqual(drawn[0].cards.map((c) => c.time), ['17:05 – 21:05', '23:05 – 24:00']);
      assert.deepEqual(drawn[1].cards.map((c) => `${c.time} ${c.title}`), ['23:05 – 03:05 (continued) Morning Coffee',
        '05:05 – 07:05 Lunchtime Hits', '07:05 – 10:05 Classic Rock Hour', '12:05 – 15:05 Evening Chill',
        '15:05 – 21:05 Night Jazz', '23:05 – 24:00 Morning Coffee']);
      assert.deepEqual(drawn[7].cards.map((c) => c.time), ['01:05 – 03:05', '07:05 – 10:05', '15:05 – 21:05']);
      assert.deepEqual(intersecting(drawn), []);
      assert.equal(await text(page, '.week-label'), 'Dec 13 – Dec 20, 2026');
      assert.equal(await text(page, '#zone-note'), 'All times shown in America/New_York');
      assert.deepEqual([await text(page, '#now-title'), await text(page, '#now-time')], ['Lunchtime Hits', '05:05 – 07:05']);
      const line = await page.locator('.current-time-line').evaluate((l) => [l.parentElement.dataset.day, l.style.top]);
      assert.deepEqual(line, [String(Date.UTC(2026, 11, 16)), `${6 * 72}px`]);
    } finally {
      await opened.close();
    }
    // Opened again, on a phone: still the listener's time, eight days wide
    // enough to read, until switched back.
    opened = await openPage(index(), sofia('2026-12-16T13:00:00'), { ...options, viewport: PHONE });
    try {
      const { page } = opened;
      assert.equal(await text(page, '#time-toggle'), 'Show in station time (Europe/Sofia)');
      const days = await columns(page);
      assert.equal(days.length, 8);
      assert.ok(days.every((day) => day.right - day.left >= 165), days.map((day) => day.right - day.left).join());
      await page.locator('#time-toggle').click();
      await eventually(async () => (await text(page, '#time-toggle')) === 'Show in my time (America/New_York)');
      const drawn = await columns(page);
      assert.deepEqual(drawn.map((column) => column.heading),
        ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday']);
      assert.equal(drawn[0].cards[0].time, '00:05 – 04:05');
      assert.equal(await text(page, '.week-label'), 'Dec 14 – Dec 20, 2026');
      assert.equal(await text(page, '#zone-note'), 'All times shown in Europe/Sofia');
    } finally {
      await opened.close();
    }
  });

  test('offers nothing to a listener on the station clock', async () => {
    for (const timezoneId of ['Europe/Sofia', 'Europe/Bucharest']) {
      const { page, close } = await openPage(index(), sofia('2026-12-16T13:00:00'), { timezoneId });
      try {
        assert.equal(await page.locator('#time-toggle').isVisible(), false, timezoneId);
        assert.equal(await text(page, '#zone-note'), 'All times shown in Europe/Sofia');
      } finally {
        await close();
      }
    }
  });
});

describe('the calendar feed', () => {
  test('is linked from the page, and offered to subscribe to when served from a web site', async () => {
    const { page, close } = await openPage(index(), sofia('2026-12-16T13:00:00'));
    try {
      const link = page.getByRole('link', { name: 'Add to your calendar' });
      assert.equal(await link.getAttribute('href'), 'schedule.ics');
      const target = await link.evaluate((a) => a.href);
      assert.ok(fs.existsSync(new URL(target)), target);
      assert.equal(await page.locator('head link[rel="alternate"][type="text/calendar"]').getAttribute('href'), 'schedule.ics');
      assert.equal(await page.locator('#subscribe-link').isVisible(), false);
    } finally {
      await close();
    }
    const server = http.createServer((request, response) => {
      const name = path.basename(new URL(request.url, 'http://localhost').pathname);
      const file = path.join(site, name);
      if (!fs.existsSync(file)) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'content-type': name.endsWith('.html') ? 'text/html; charset=utf-8' : 'text/calendar' });
      response.end(fs.readFileSync(file));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${server.address().port}`;
    const served = await openPage(`${base}/index.html`, sofia('2026-12-16T13:00:00'));
    try {
      assert.equal(await served.page.getByRole('link', { name: 'Add to your calendar' }).evaluate((a) => a.href), `${base}/schedule.ics`);
      const subscribe = served.page.getByRole('link', { name: 'Subscribe' });
      assert.ok(await subscribe.isVisible());
      assert.equal(await subscribe.getAttribute('href'), `webcal://127.0.0.1:${server.address().port}/schedule.ics`);
    } finally {
      await served.close();
      server.close();
    }
  });
});

describe('now.html', () => {
  // What the small page shows.
  const slots = (page) => page.evaluate(() => {
    const part = (id) => document.getElementById(id);
    const visible = (id) => part(id).checkVisibility();
    return {
      onAir: visible('on-air')
        ? [part('on-air').querySelector('.slot-label').textContent, part('on-air-title').textContent,
          part('on-air-time').textContent, part('on-air-description').textContent,
          getComputedStyle(part('on-air')).borderLeftColor]
        : null,
      offAir: visible('off-air') ? part('off-air').textContent.trim() : null,
      next: visible('up-next')
        ? [part('up-next').querySelector('.slot-label').textContent, part('up-next-title').textContent, part('up-next-time').textContent]
        : null,
    };
  });

  test('shows the program on air and the next one, or off air, and moves on each minute', async () => {
    const file = path.join(site, 'now.html');
    const cases = [
      { at: '2026-12-16T12:30:00', view: {
        onAir: ['On air now', 'Lunchtime Hits', '12:05 – 14:05', "Today's hits for your lunch break.", 'rgb(88, 214, 141)'],
        offAir: null, next: ['Up next', 'Classic Rock Hour', '14:05'] } },
      // Between two programs: what comes next, and nothing else.
      { at: '2026-12-16T11:00:00', view: { onAir: null, offAir: null, next: ['Up next', 'Lunchtime Hits', '12:05'] } },
      // Sunday night's program until its real end on Monday.
      { at: '2026-12-21T03:00:00', view: {
        onAir: ['On air now', 'Night Jazz', '22:05 – 04:05', 'Smooth jazz through the night, from ten until four.', 'rgb(31, 58, 147)'],
        offAir: null, next: null } },
      // After the week's last program.
      { at: '2026-12-21T05:00:00', view: { onAir: null, offAir: 'Off air', next: null } },
    ];
    for (const c of cases) {
      const { page, seen, close } = await openPage(file, sofia(c.at));
      try {
        assert.deepEqual(await slots(page), c.view, c.at);
        assert.deepEqual(seen.errors, []);
        assert.deepEqual(seen.requests, [new URL(`file://${file}`).href]);
      } finally {
        await close();
      }
    }
    const { page, close } = await openPage(file, sofia('2026-12-16T12:04:30'));
    try {
      assert.deepEqual((await slots(page)).next, ['Up next', 'Lunchtime Hits', '12:05']);
      assert.equal((await slots(page)).offAir, null);
      await page.clock.runFor(61_000);
      await eventually(async () => (await slots(page)).onAir?.[1] === 'Lunchtime Hits');
      assert.deepEqual((await slots(page)).next, ['Up next', 'Classic Rock Hour', '14:05']);
    } finally {
      await close();
    }
  });

  test('fits the frame it is put in, on a transparent background', async () => {
    const holder = path.join(site, 'home.html');
    fs.writeFileSync(holder, '<!DOCTYPE html><html lang="en"><head><meta charset="UTF-8"><title>Station home</title></head>'
      + '<body style="margin:16px;background:#2d6a4f;font-family:sans-serif;color:#fff"><p>Our station</p>'
      + '<iframe id="narrow" src="now.html" title="On air" style="width:300px;height:190px;border:0"></iframe>'
      + '<iframe id="wide" src="now.html" title="On air" style="width:640px;height:110px;border:0"></iframe></body></html>');
    const { page, close } = await openPage(holder, sofia('2026-12-16T12:30:00'), { viewport: { width: 1000, height: 420 } });
    try {
      const measure = (id) => page.frameLocator(`#${id}`).locator('body').evaluate((body) => {
        const [onAir, next] = ['on-air', 'up-next'].map((id) => document.getElementById(id).getBoundingClientRect());
        return {
          background: [getComputedStyle(document.documentElement).backgroundColor, getComputedStyle(body).backgroundColor],
          overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
          sideBySide: Math.abs(onAir.top - next.top) < 1,
          title: document.getElementById('on-air-title').textContent,
        };
      });
      await eventually(async () => (await measure('wide')).title === 'Lunchtime Hits');
      assert.deepEqual(await measure('narrow'), {
        background: ['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)'], overflow: 0, sideBySide: false, title: 'Lunchtime Hits',
      });
      assert.deepEqual(await measure('wide'), {
        background: ['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)'], overflow: 0, sideBySide: true, title: 'Lunchtime Hits',
      });
      const frame = shoot('now-in-iframe.png');
      if (frame) await page.screenshot({ path: frame });
    } finally {
      await close();
    }
  });
});

describe('the Bulgarian page', () => {
  test('writes every fixed text, day and month in Bulgarian; the feeds stay as they are', async () => {
    const { page, seen, close } = await openPage(path.join(bulgarianSite, 'index.html'), sofia('2026-12-16T20:00:00'), { viewport: DESKTOP });
    try {
      assert.equal(await page.locator('html').getAttribute('lang'), 'bg');
      assert.equal(await page.title(), 'Radio Zelmora – Седмична музикална програма');
      assert.equal(await text(page, '.week-label'), '14 дек – 20 дек 2026 г.');
      assert.equal(await text(page, 'h2'), 'Седмична музикална програма');
      assert.deepEqual(await page.locator('.day-heading').allTextContents(),
        ['Понеделник', 'Вторник', 'Сряда', 'Четвъртък', 'Петък', 'Събота', 'Неделя']);
      assert.equal(await text(page, '.now-playing small'), 'В ЕФИР');
      assert.equal(await text(page, '#now-time'), '19:05 – 22:05');
      assert.equal(await text(page, '#calendar-link'), 'Добавете в календара си');
      assert.equal(await text(page, '#zone-note'), 'Всички часове са в часовата зона Europe/Sofia');
      assert.equal(await text(page, 'footer div:last-child'), 'Програмата може да бъде променяна.');
      assert.deepEqual(seen.errors, []);
      const bulgarian = shoot('page-bulgarian.png');
      if (bulgarian) await page.screenshot({ path: bulgarian });
    } finally {
      await close();
    }
    const later = await openPage(path.join(bulgarianSite, 'index.html'), sofia('2026-12-23T20:00:00'));
    try {
      assert.equal(await text(later.page, '#stale-notice'),
        'Тази програма обхваща 14 дек – 20 дек 2026 г.; възможно е по-нова още да не е публикувана.');
    } finally {
      await later.close();
    }
    const now = await openPage(path.join(bulgarianSite, 'now.html'), sofia('2026-12-16T20:00:00'));
    try {
      assert.equal(await now.page.locator('html').getAttribute('lang'), 'bg');
      assert.deepEqual([await text(now.page, '#on-air .slot-label'), await text(now.page, '#up-next .slot-label')],
        ['В ефир сега', 'Следва']);
    } finally {
      await now.close();
    }
    const feed = JSON.parse(fs.readFileSync(path.join(bulgarianSite, 'programs.json'), 'utf8'));
    assert.equal(feed.week.label, 'Dec 14 – Dec 20, 2026');
    const calendar = (folder) => fs.readFileSync(path.join(folder, 'schedule.ics'), 'utf8').replace(/^DTSTAMP:.*$/gm, '');
    assert.equal(calendar(bulgarianSite), calendar(site));
  });
});
