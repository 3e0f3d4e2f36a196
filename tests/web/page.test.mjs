// The generated public page in a real browser, as a listener sees it.
//
// The pages are written by build/tallomar-website itself, at a fixed time
// (faketime: Wednesday 8 January 2025) from a fixed schedule in a scratch
// folder, and opened in Debian's chromium with a fixed clock and time zone.
// Entries that the generator never makes (an empty colour, ends at odd
// seconds) go through the page builder alone (build/web_page_writer).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { HtmlValidate } from 'html-validate';
import { eventually, generateSite, openPage, removeScratch, screenshotDir, writePage, writePages } from './support.mjs';

// Evening: Monday 20:00-23:00.  Night: Monday 22:00 to Tuesday 05:00.  Late:
// Sunday 23:30 to Monday 00:30.  News: Wednesday 09:00-10:00.  Chart:
// Thursday 20:00:30-21:00:30.
const SCHEDULE = `[event1]
ID=evening
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000000000000000001110
TimeType=1
[event2]
ID=night
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000000000000000000011
TimeType=1
[event3]
ID=night
EnabledEvent=1
UseDaysOfWeek=1
Days=0010000
Hours=111110000000000000000000
TimeType=1
[event4]
ID=late
EnabledEvent=1
UseDaysOfWeek=1
Days=1000000
Hours=000000000000000000000001
Minutes=30
TimeType=1
[event5]
ID=news
EnabledEvent=1
UseDaysOfWeek=1
Days=0001000
Hours=000000000100000000000000
TimeType=1
[event6]
ID=chart
EnabledEvent=1
UseDaysOfWeek=1
Days=0000100
Hours=000000000000000000001000
Seconds=30
TimeType=1
`;

const HOSTILE_TITLE = '</script><script>window.__ran = true; alert(1)</script>';
const HOSTILE_DESCRIPTION = '<!--<script>';
const NIGHT_DESCRIPTION = 'Smooth\nand "slow"';

const SELECTION = {
  version: 1,
  programs: [
    { event_id: 'evening', public_name: 'Evening & Friends', description: '', color: '#8C8C8C' },
    { event_id: 'night', public_name: 'Нощен джаз', description: NIGHT_DESCRIPTION, color: '#224466' },
    { event_id: 'late', public_name: HOSTILE_TITLE, description: HOSTILE_DESCRIPTION },
    { event_id: 'news', public_name: 'News <b>at nine</b>', description: 'Tom & "Jerry"', color: 'red' },
    { event_id: 'chart', public_name: 'Chart', description: '', color: '#FFFFFF' },
  ],
};

// Runs the stand-alone generator on `selection` on a computer in the time
// zone `zone` (its settings name none, so the page's station zone is that
// one); returns the written page.
function generatePage(selection, zone = 'Europe/Sofia') {
  return path.join(generateSite({ schedule: SCHEDULE, selection, zone }), 'index.html');
}

// What a listener sees of the cards, the live box and the time line.
function snapshot(page) {
  return page.evaluate(() => {
    const columns = [...document.querySelectorAll('.day-column')];
    const cards = columns.flatMap((column) =>
      [...column.querySelectorAll('.program')].map((card) => {
        const rect = card.getBoundingClientRect();
        const box = column.getBoundingClientRect();
        const style = getComputedStyle(card);
        const progress = card.querySelector('.program-progress');
        const description = card.querySelector('.program-description');
        return {
          column: column.dataset.day,
          time: card.querySelector('.program-time').textContent,
          title: card.querySelector('.program-title').textContent,
          description: description ? description.textContent : null,
          top: style.top,
          height: style.height,
          inColumn: rect.left >= box.left && rect.right <= box.right && rect.top >= box.top,
          offsetTop: Math.round(rect.top - box.top),
          background: style.backgroundColor,
          color: style.color,
          live: card.classList.contains('is-live'),
          progressShown: progress.checkVisibility(),
          progress: parseFloat(progress.querySelector('span').style.width),
        };
      }),
    );
    const box = document.getElementById('now-playing');
    const lines = [...document.querySelectorAll('.current-time-line')];
    return {
      cards,
      box: {
        display: getComputedStyle(box).display,
        visible: box.checkVisibility(),
        labelVisible: box.querySelector('small').checkVisibility(),
        dotVisible: box.querySelector('.live-dot').checkVisibility(),
        title: document.getElementById('now-title').textContent,
        time: document.getElementById('now-time').textContent,
      },
      lines: lines.map((line) => ({
        column: line.parentElement.dataset.day,
        top: line.style.top,
        color: getComputedStyle(line).backgroundColor,
      })),
      headings: [...document.querySelectorAll('.day-heading')].map((h) => h.textContent),
      hours: [...document.querySelectorAll('.time-label')].map((h) => h.textContent),
      message: (() => {
        const message = document.getElementById('message');
        return { visible: message.checkVisibility(), text: message.textContent };
      })(),
      weekLabel: document.querySelector('.week-label').textContent,
      ran: window.__ran === true,
    };
  });
}

const liveTitles = (view) => view.cards.filter((card) => card.live).map((card) => `${card.column} ${card.time}`);
const WHITE = 'rgb(255, 255, 255)';
const DARK = 'rgb(6, 16, 31)';
const DAYS = ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday'];
// Station (Sofia) wall-clock times in January are UTC+2.
const sofia = (text) => new Date(`${text}+02:00`);

// The 12-hour clock ("time_format": "12h") on the same week: the cards, the
// hours, the live box, the listener's time and now.html in each language's
// own form, whatever the browser's language; the same week without the
// setting reads as it always did (the test above).
describe('the page on the 12-hour clock', () => {
  let english;
  let bulgarian;
  before(() => {
    english = generateSite({ schedule: AIRED_SCHEDULE, selection: AIRED_SELECTION, settings: { time_format: '12h' } });
    bulgarian = generateSite({
      schedule: AIRED_SCHEDULE, selection: AIRED_SELECTION, settings: { time_format: '12h', page_language: 'bg' },
    });
  });

  test('reads the cards, the hours and the live box in the 12-hour clock in any browser language', async () => {
    for (const locale of ['en-GB', 'de-DE', 'bg-BG']) {
      const { page, seen, close } = await openPage(path.join(english, 'index.html'), sofia('2025-01-07T01:00:00'), { locale });
      try {
        const view = await snapshot(page);
        const times = (day) => view.cards.filter((card) => card.column === day).map((card) => `${card.time} ${card.title}`);
        assert.deepEqual(times('Monday'), ['9:05 AM – 10:30 AM Morning Show', '10:30 AM – 11:05 AM Guest',
          '11:05 AM – 12:05 PM Morning Show', '10:05 PM – 12:00 AM Night Shift'], locale);
        assert.deepEqual(times('Tuesday'), ['10:05 PM – 6:05 AM (continued) Night Shift']);
        assert.deepEqual(times('Wednesday'), ['6:00 PM – 7:30 PM Talk']);
        assert.deepEqual([view.box.title, view.box.time], ['Night Shift', '10:05 PM – 6:05 AM']);
        assert.deepEqual(view.hours.slice(0, 2), ['12 AM', '1 AM']);
        assert.deepEqual(view.hours.slice(11, 14), ['11 AM', '12 PM', '1 PM']);
        const printed = await page.evaluate(() => [...document.querySelectorAll('#print-view .print-hour')].map((h) => h.textContent));
        assert.ok(printed.length > 0 && printed.every((h) => /^\d{1,2} [AP]M$/.test(h)), printed.join());
        assert.deepEqual(seen.errors, []);
      } finally {
        await close();
      }
    }
  });

  test("reads the listener's time, now.html and the Bulgarian page in the 12-hour clock", async () => {
    let opened = await openPage(path.join(english, 'index.html'), sofia('2025-01-06T10:00:00'), { timezoneId: 'America/Toronto' });
    try {
      const { page, seen } = opened;
      await page.locator('#time-toggle').click();
      await eventually(async () => (await page.locator('#time-toggle').textContent()).includes('station time'));
      const view = await snapshot(page);
      // Sofia's 09:05 is 02:05 in Toronto.
      assert.deepEqual(view.cards.slice(0, 3).map((card) => card.time),
        ['2:05 AM – 3:30 AM', '3:30 AM – 4:05 AM', '4:05 AM – 5:05 AM']);
      assert.deepEqual([view.box.title, view.box.time], ['Morning Show', '2:05 AM – 3:30 AM']);
      assert.deepEqual(seen.errors, []);
    } finally {
      await opened.close();
    }
    opened = await openPage(path.join(english, 'now.html'), sofia('2025-01-06T10:00:00'), { locale: 'de-DE' });
    try {
      const { page, seen } = opened;
      assert.equal(await page.locator('#on-air-time').textContent(), '9:05 AM – 10:30 AM');
      assert.equal(await page.locator('#up-next-time').textContent(), '10:30 AM');
      assert.deepEqual(seen.errors, []);
    } finally {
      await opened.close();
    }
    opened = await openPage(path.join(bulgarian, 'index.html'), sofia('2025-01-06T10:00:00'), { locale: 'en-US' });
    try {
      const { page, seen } = opened;
      const view = await snapshot(page);
      assert.equal(view.cards[0].time, '9:05 ч. пр.об. – 10:30 ч. пр.об.');
      assert.equal(view.cards.find((card) => card.title === 'Talk').time, '6:00 ч. сл.об. – 7:30 ч. сл.об.');
      assert.equal(view.hours[12], '12 ч. сл.об.');
      assert.deepEqual(seen.errors, []);
    } finally {
      await opened.close();
    }
  });
});

describe('a page with a heading of its own', () => {
  test('shows the heading without the word above it and describes itself by the tagline', async () => {
    const site = generateSite({ schedule: AIRED_SCHEDULE, selection: AIRED_SELECTION,
      settings: { page_heading: 'News & Talk', station_tagline: 'Voices of the city' } });
    const { page, seen, close } = await openPage(path.join(site, 'index.html'), sofia('2025-01-06T10:00:00'));
    try {
      assert.equal(await page.title(), 'Radio Zelmora – News & Talk');
      assert.equal(await page.locator('.toolbar h2').textContent(), 'News & Talk');
      assert.equal(await page.locator('.eyebrow').count(), 0);
      assert.equal(await page.locator('meta[name="description"]').getAttribute('content'), 'Voices of the city');
      assert.deepEqual(seen.errors, []);
    } finally {
      await close();
    }
  });
});

let fullPage;
let emptyPage;
let newYorkPage;

before(() => {
  fullPage = generatePage(SELECTION);
  newYorkPage = generatePage(SELECTION, 'America/New_York');
  emptyPage = generatePage({ version: 1, programs: [] });
});

after(removeScratch);

describe('the public page', () => {
  // The markup as an HTML checker reads it (html-validate's recommended
  // rules): the pages (index.html and now.html) of a week with programs, of an
  // empty week, of the Bulgarian page, and of hostile texts from the page
  // builder.
  test('is valid HTML', async () => {
    const checker = new HtmlValidate({ extends: ['html-validate:recommended'] });
    const bulgarian = path.join(generateSite({ schedule: SCHEDULE, selection: SELECTION, settings: { page_language: 'bg' } }), 'index.html');
    const hostile = writePages([{
      event_id: '</script><b>', title: '<!-- "x" & \'y\' -->', description: '<script>alert(1)</script>',
      color: '#112233', start: '2025-01-06T09:00:00', end: '2025-01-06T10:00:00', day: 'Monday',
      start_time: '09:00', end_time: '10:00',
    }]);
    // A heading of the station's own, and the 12-hour clock.
    const ownHeading = path.join(generateSite({ schedule: SCHEDULE, selection: SELECTION,
      settings: { page_heading: 'News & Talk', time_format: '12h' } }), 'index.html');
    const pages = [fullPage, emptyPage, bulgarian, ownHeading, path.join(hostile, 'index.html')];
    for (const file of [...pages, ...pages.map((page) => path.join(path.dirname(page), 'now.html'))]) {
      const report = await checker.validateString(fs.readFileSync(file, 'utf8'));
      const problems = report.results.flatMap((result) => result.messages.map((m) => `${m.line}:${m.column} ${m.ruleId}: ${m.message}`));
      assert.deepEqual(problems, [], file);
    }
  });

  test('draws every card in its day column with its place, size and colours', async () => {
    const { page, seen, close } = await openPage(fullPage, sofia('2025-01-08T12:00:00'));
    try {
      const view = await snapshot(page);
      assert.deepEqual(view.headings, DAYS);
      assert.deepEqual(view.hours, Array.from({ length: 24 }, (_, h) => `${String(h).padStart(2, '0')}:00`));
      // Monday to Sunday of the week published.
      assert.equal(view.weekLabel, 'Jan 6 – Jan 12, 2025');
      assert.equal(await page.title(), 'Radio Zelmora – Weekly Music Program');
      const placed = view.cards.map(({ column, time, title, description, top, height, inColumn, offsetTop }) => ({
        column, time, title, description, top, height, inColumn, offsetTop,
      }));
      assert.deepEqual(placed, [
        { column: 'Monday', time: '20:00 – 23:00', title: 'Evening & Friends', description: null,
          top: '1440px', height: '211px', inColumn: true, offsetTop: 1440 },
        { column: 'Monday', time: '22:00 – 24:00', title: 'Нощен джаз', description: NIGHT_DESCRIPTION,
          top: '1584px', height: '139px', inColumn: true, offsetTop: 1584 },
        // The half after midnight says where the program really starts.
        { column: 'Tuesday', time: '22:00 – 05:00 (continued)', title: 'Нощен джаз', description: NIGHT_DESCRIPTION,
          top: '0px', height: '355px', inColumn: true, offsetTop: 0 },
        { column: 'Wednesday', time: '09:00 – 10:00', title: 'News <b>at nine</b>', description: 'Tom & "Jerry"',
          top: '648px', height: '67px', inColumn: true, offsetTop: 648 },
        { column: 'Thursday', time: '20:00 – 21:00', title: 'Chart', description: null,
          top: '1440px', height: '67px', inColumn: true, offsetTop: 1440 },
        // Its minutes after midnight belong to the next week: drawn to the
        // bottom of Sunday, with its real end on the card.
        { column: 'Sunday', time: '23:30 – 00:30', title: HOSTILE_TITLE, description: HOSTILE_DESCRIPTION,
          top: '1692px', height: '42px', inColumn: true, offsetTop: 1692 },
      ]);
      const colours = view.cards.map(({ background, color }) => [background, color]);
      assert.deepEqual(colours, [
        ['rgb(140, 140, 140)', WHITE],
        ['rgb(34, 68, 102)', WHITE],
        ['rgb(34, 68, 102)', WHITE],
        ['rgb(255, 0, 0)', WHITE],
        ['rgb(255, 255, 255)', DARK],
        ['rgb(78, 163, 255)', DARK],
      ]);
      assert.equal(view.message.visible, false);
      assert.deepEqual(seen.dialogs, []);
      assert.deepEqual(seen.errors, []);
      assert.deepEqual(seen.requests, [pathToFileURL(fullPage).href]);
    } finally {
      await close();
    }
  });

  test('marks the programs on air, shows the later one as LIVE NOW and draws the time line', async () => {
    const { page, seen, close } = await openPage(fullPage, sofia('2025-01-06T22:30:00'));
    try {
      const view = await snapshot(page);
      assert.deepEqual(liveTitles(view), ['Monday 20:00 – 23:00', 'Monday 22:00 – 24:00']);
      const [evening, night] = view.cards;
      assert.ok(evening.progressShown && night.progressShown);
      assert.ok(Math.abs(evening.progress - (150 / 180) * 100) < 0.01, `${evening.progress}`);
      assert.ok(Math.abs(night.progress - 25) < 0.01, `${night.progress}`);
      assert.ok(view.cards.slice(2).every((card) => !card.progressShown && card.progress === 0));
      assert.deepEqual(view.box, {
        display: 'flex', visible: true, labelVisible: true, dotVisible: true,
        title: 'Нощен джаз', time: '22:00 – 05:00',
      });
      assert.deepEqual(view.lines, [{ column: 'Monday', top: '1620px', color: 'rgb(255, 59, 48)' }]);
      assert.deepEqual(seen.errors, []);
      if (screenshotDir) {
        fs.mkdirSync(screenshotDir, { recursive: true });
        await page.screenshot({ path: path.join(screenshotDir, 'public-page-live.png'), fullPage: true });
      }
    } finally {
      await close();
    }
  });

  test('follows the station clock whatever the browser zone', async () => {
    const { page, close } = await openPage(fullPage, sofia('2025-01-06T22:30:00'), {
      timezoneId: 'America/New_York',
    });
    try {
      const view = await snapshot(page);
      assert.deepEqual(liveTitles(view), ['Monday 20:00 – 23:00', 'Monday 22:00 – 24:00']);
      assert.equal(view.box.title, 'Нощен джаз');
      assert.equal(view.box.time, '22:00 – 05:00');
      assert.deepEqual(view.lines.map((line) => [line.column, line.top]), [['Monday', '1620px']]);
    } finally {
      await close();
    }
  });

  // Published on a computer in New York, the page keeps New York's clock:
  // 22:30 there is 05:30 in Sofia, when nothing is on air.
  test('follows the clock of the computer that published it', async () => {
    const { page, close } = await openPage(newYorkPage, new Date('2025-01-06T22:30:00-05:00'));
    try {
      const view = await snapshot(page);
      assert.deepEqual(liveTitles(view), ['Monday 20:00 – 23:00', 'Monday 22:00 – 24:00']);
      assert.equal(view.box.title, 'Нощен джаз');
      assert.deepEqual(view.lines.map((line) => [line.column, line.top]), [['Monday', '1620px']]);
    } finally {
      await close();
    }
  });

  test('moves the live state on when the clock passes 30 seconds', async () => {
    const { page, close } = await openPage(fullPage, sofia('2025-01-06T19:59:45'));
    try {
      let view = await snapshot(page);
      assert.deepEqual(liveTitles(view), []);
      // Just before, the box says what comes next.
      assert.deepEqual([view.box.visible, view.box.dotVisible, view.box.title], [true, false, 'Evening & Friends']);
      assert.equal(view.lines[0].column, 'Monday');
      assert.ok(Math.abs(parseFloat(view.lines[0].top) - 1438.8) < 0.01, view.lines[0].top);
      await page.clock.runFor(31_000);
      view = await snapshot(page);
      assert.deepEqual(liveTitles(view), ['Monday 20:00 – 23:00']);
      assert.deepEqual([view.box.visible, view.box.dotVisible, view.box.title, view.box.time],
        [true, true, 'Evening & Friends', '20:00 – 23:00']);
      assert.equal(await page.locator('#now-playing small').textContent(), 'LIVE NOW');
      assert.deepEqual(view.lines.map((line) => [line.column, line.top]), [['Monday', '1440px']]);

      await page.clock.pauseAt(sofia('2025-01-07T04:59:50'));
      await page.clock.runFor(30_000);
      view = await snapshot(page);
      assert.deepEqual(liveTitles(view), []);
      assert.deepEqual([view.box.dotVisible, view.box.title, view.box.time], [false, 'News <b>at nine</b>', '09:00 – 10:00']);
      assert.ok(view.cards.every((card) => !card.progressShown && card.progress === 0));
      assert.deepEqual(view.lines.map((line) => [line.column, line.top]), [['Tuesday', `${5 * 72}px`]]);
    } finally {
      await close();
    }
  });

  test('between programs says only what comes next, and hides the box after the week', async () => {
    for (const at of ['2025-01-08T12:00:00', '2025-01-15T10:00:00']) {
      const { page, close } = await openPage(fullPage, sofia(at));
      try {
        const view = await snapshot(page);
        const between = at.startsWith('2025-01-08');
        assert.deepEqual(liveTitles(view), [], at);
        assert.deepEqual(
          [view.box.display, view.box.visible, view.box.labelVisible, view.box.dotVisible],
          between ? ['flex', true, true, false] : ['none', false, false, false],
          at,
        );
        if (between) {
          // Chart, Thursday 20:00:30 to 21:00:30, is next.
          assert.deepEqual([view.box.title, view.box.time], ['Chart', '20:00 – 21:00']);
          assert.equal(await page.locator('#now-playing small').textContent(), 'UP NEXT');
        }
        assert.ok(!(await page.getByText('LIVE NOW').isVisible()));
        // A later week still shows today's line, in Wednesday's column.
        assert.deepEqual(view.lines.map((line) => [line.column, line.top]),
          [['Wednesday', between ? '864px' : '720px']]);
      } finally {
        await close();
      }
    }
  });

  test('shows hostile names literally and runs none of them', async () => {
    const { page, seen, close } = await openPage(fullPage, sofia('2025-01-12T23:45:00'));
    try {
      const view = await snapshot(page);
      assert.deepEqual(liveTitles(view), ['Sunday 23:30 – 00:30']);
      assert.equal(view.box.title, HOSTILE_TITLE);
      assert.equal(view.box.time, '23:30 – 00:30');
      const sunday = view.cards.find((card) => card.column === 'Sunday');
      assert.equal(sunday.title, HOSTILE_TITLE);
      assert.equal(sunday.description, HOSTILE_DESCRIPTION);
      // A quarter of its real hour.
      assert.ok(Math.abs(sunday.progress - 25) < 0.01, `${sunday.progress}`);
      assert.equal(view.cards.length, 6);
      assert.equal(view.ran, false);
      assert.deepEqual(seen.dialogs, []);
      assert.deepEqual(seen.errors, []);
      // The page's script and its structured data.
      assert.equal(await page.locator('script').count(), 2);
      assert.equal(await page.locator('.program-title b').count(), 0);
      assert.deepEqual(view.lines.map((line) => [line.column, line.top]), [['Sunday', '1710px']]);
    } finally {
      await close();
    }
  });

  test('picks card text colours by brightness and sizes cards to the nearest minute', async () => {
    // Each row is one entry and the card it must give.
    const rows = [
      // Brightness exactly 145 is dark text; 140 (dark on the desktop) is white here.
      { color: '#919191', day: 'Monday', from: '00:00:00', to: '01:00:00', background: 'rgb(145, 145, 145)', text: DARK, height: 67 },
      { color: '#8C8C8C', day: 'Monday', from: '01:00:00', to: '02:00:00', background: 'rgb(140, 140, 140)', text: WHITE, height: 67 },
      // Not six characters after the "#": white, whatever the colour.
      { color: '#abc', day: 'Monday', from: '02:00:00', to: '03:00:00', background: 'rgb(170, 187, 204)', text: WHITE, height: 67 },
      { color: 'red', day: 'Monday', from: '03:00:00', to: '04:00:00', background: 'rgb(255, 0, 0)', text: WHITE, height: 67 },
      // An empty colour is the page's own blue.
      { color: '', day: 'Monday', from: '04:00:00', to: '05:00:00', background: 'rgb(78, 163, 255)', text: DARK, height: 67 },
      { color: '#4EA3FF', day: 'Monday', from: '05:00:00', to: '06:00:00', background: 'rgb(78, 163, 255)', text: DARK, height: 67 },
      { color: '#FFFFFF', day: 'Monday', from: '06:00:00', to: '07:00:00', background: 'rgb(255, 255, 255)', text: DARK, height: 67 },
      // No CSS colour: no background of its own.  A pair with no hex digit
      // gives white; a pair with a leading hex digit counts by that digit.
      { color: '#ffffzz', day: 'Monday', from: '07:00:00', to: '08:00:00', background: 'rgba(0, 0, 0, 0)', text: WHITE, height: 67 },
      { color: '#fffffg', day: 'Monday', from: '08:00:00', to: '09:00:00', background: 'rgba(0, 0, 0, 0)', text: DARK, height: 67 },
      // Durations round to the nearest minute, halves upward.
      { color: '#224466', day: 'Tuesday', from: '20:00:00', to: '21:00:30', background: 'rgb(34, 68, 102)', text: WHITE, height: 68.2 },
      { color: '#224466', day: 'Wednesday', from: '20:00:00', to: '21:00:29', background: 'rgb(34, 68, 102)', text: WHITE, height: 67 },
      { color: '#224466', day: 'Thursday', from: '20:00:00', to: '20:59:30', background: 'rgb(34, 68, 102)', text: WHITE, height: 67 },
      // A start at odd seconds is placed by its minute; 59.5 minutes are 60.
      { color: '#224466', day: 'Friday', from: '20:00:40', to: '21:00:10', background: 'rgb(34, 68, 102)', text: WHITE, height: 67 },
    ];
    const dates = { Monday: '2025-01-06', Tuesday: '2025-01-07', Wednesday: '2025-01-08', Thursday: '2025-01-09', Friday: '2025-01-10' };
    const file = writePage(rows.map((row, i) => ({
      event_id: String(i), title: `Card ${i}`, description: '', color: row.color,
      start: `${dates[row.day]}T${row.from}`, end: `${dates[row.day]}T${row.to}`, day: row.day,
      start_time: row.from.slice(0, 5), end_time: row.to.slice(0, 5),
    })));
    // Just after midnight at the station, with the browser's own zone seven hours
    // behind: the station hour reads 00, so now is Monday 00:15 (not Tuesday).
    const { page, seen, close } = await openPage(file, sofia('2025-01-06T00:15:00'), { timezoneId: 'America/New_York' });
    try {
      const view = await snapshot(page);
      assert.deepEqual(
        view.cards.map(({ column, title, top, height, background, color }) => ({
          column, title, top: parseFloat(top), height: Math.round(parseFloat(height) * 10) / 10, background, color,
        })),
        rows.map((row, i) => ({
          column: row.day, title: `Card ${i}`, top: (parseInt(row.from, 10) * 60 + parseInt(row.from.slice(3), 10)) * 1.2,
          height: row.height, background: row.background, color: row.text,
        })),
      );
      assert.deepEqual(liveTitles(view), ['Monday 00:00 – 01:00']);
      assert.deepEqual(view.lines.map((line) => [line.column, line.top]), [['Monday', '18px']]);
      assert.deepEqual(seen.errors, []);
    } finally {
      await close();
    }
  });

  test('fetches nothing from elsewhere, even for a colour edited into a remote address', async () => {
    // A port on this machine that nobody listens on: a request would only show.
    const remote = 'http://127.0.0.1:9/tracker.png';
    const file = writePage([{
      event_id: '1', title: 'Card', description: '', color: `url(${remote})`,
      start: '2025-01-06T20:00:00', end: '2025-01-06T21:00:00', day: 'Monday', start_time: '20:00', end_time: '21:00',
    }]);
    const { page, seen, close } = await openPage(file, sofia('2025-01-06T12:00:00'));
    try {
      // The policy's refusal is the event to wait for (waiting for an idle
      // network timed out once on a busy machine).
      await eventually(() => seen.blockedByPolicy.length > 0);
      const view = await snapshot(page);
      assert.equal(view.cards.length, 1);
      assert.deepEqual(seen.blockedByPolicy, [remote]);
      const sent = seen.requests.filter((url) => !seen.blockedByPolicy.includes(url));
      assert.deepEqual(sent, [pathToFileURL(file).href]);
      assert.deepEqual(seen.errors, []);
    } finally {
      await close();
    }
  });

  // Station texts and public names of one long word each (the settings' are
  // cut to 200 characters, a name is at most 200) wrap inside the page: at
  // 1024 pixels nothing is wider than the window, and each text shows whole.
  test('wraps long words inside the window', async () => {
    const word = (letter, length) => letter.repeat(length);
    const site = generateSite({
      schedule: SCHEDULE,
      selection: { version: 1, programs: [{ event_id: 'news', public_name: word('W', 200), description: word('m', 200) }] },
      settings: { station_name: word('Ж', 100_000), station_tagline: word('W', 5_000) },
    });
    const { page, seen, close } = await openPage(path.join(site, 'index.html'), sofia('2025-01-08T09:30:00'),
      { viewport: { width: 1024, height: 600 } });
    try {
      const sizes = await page.evaluate(() => {
        const shown = (selector) => {
          const element = document.querySelector(selector);
          const rect = element.getBoundingClientRect();
          return { length: element.textContent.length, fits: rect.left >= 0 && rect.right <= innerWidth && element.scrollWidth <= element.clientWidth };
        };
        return {
          page: document.documentElement.scrollWidth,
          name: shown('.brand h1'),
          tagline: shown('.brand p'),
          nowTitle: shown('#now-title'),
          title: shown('.program-title'),
          description: shown('.program-description'),
        };
      });
      assert.deepEqual(sizes, {
        page: 1024,
        name: { length: 200, fits: true },
        tagline: { length: 200, fits: true },
        nowTitle: { length: 200, fits: true },
        title: { length: 200, fits: true },
        description: { length: 200, fits: true },
      });
      assert.deepEqual(seen.errors, []);
    } finally {
      await close();
    }
  });

  test('says that nothing is selected and still draws the grid', async () => {
    const { page, seen, close } = await openPage(emptyPage, sofia('2025-01-09T07:30:00'));
    try {
      const view = await snapshot(page);
      assert.deepEqual(view.message, { visible: true, text: 'No public music programs have been selected yet.' });
      assert.equal(view.weekLabel, 'No programs selected');
      assert.deepEqual(view.headings, DAYS);
      assert.equal(view.hours.length, 24);
      assert.equal(await page.locator('.day-column').count(), 7);
      assert.deepEqual(view.cards, []);
      assert.equal(view.box.display, 'none');
      assert.deepEqual(view.lines.map((line) => [line.column, line.top]), [['Thursday', '540px']]);
      assert.deepEqual(seen.errors, []);
      if (screenshotDir) {
        await page.screenshot({ path: path.join(screenshotDir, 'public-page-empty.png') });
      }
    } finally {
      await close();
    }
  });
});

// A week as the station airs it: a one-off inside a :05 show, a night
// program over midnight, a program of a fixed 90 minutes, and three programs
// with long names side by side at the same second.
const AIRED_SCHEDULE = `[event1]
ID=show
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000000111000000000000
Minutes=5
TimeType=1
[event2]
ID=guest
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000000010000000000000
Minutes=30
TimeType=1
[event3]
ID=night
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000000000000000000011
Minutes=5
TimeType=1
[event4]
ID=night
EnabledEvent=1
UseDaysOfWeek=1
Days=0010000
Hours=111111000000000000000000
Minutes=5
TimeType=1
[event5]
ID=talk
EnabledEvent=1
UseDaysOfWeek=1
Days=0001000
Hours=000000000000000000100000
TimeType=1
${['a', 'b', 'c'].map((id, i) => `[event${6 + i}]
ID=long-${id}
EnabledEvent=1
UseDaysOfWeek=1
Days=0000100
Hours=000000000100000000000000
TimeType=1
`).join('')}`;

const LONG_TITLE = 'The Extraordinarily Long Weekly Conversation About Everything Under The Sun';
const LONG_DESCRIPTION = 'Guests, phone calls, listeners\' letters, music requests and the news of the week, '.repeat(3).trim();

const AIRED_SELECTION = {
  version: 1,
  programs: [
    { event_id: 'show', public_name: 'Morning Show' },
    { event_id: 'guest', public_name: 'Guest' },
    { event_id: 'night', public_name: 'Night Shift', color: '#224466' },
    { event_id: 'talk', public_name: 'Talk', length: 90 },
    ...['a', 'b', 'c'].map((id) => ({ event_id: `long-${id}`, public_name: `${LONG_TITLE} ${id}`, description: LONG_DESCRIPTION })),
  ],
};

describe('the guide as the station airs it', () => {
  let airedPage;
  before(() => {
    airedPage = path.join(generateSite({ schedule: AIRED_SCHEDULE, selection: AIRED_SELECTION }), 'index.html');
  });

  test('ends each program where the next starts, keeps a set length and says where a continued card starts', async () => {
    const { page, seen, close } = await openPage(airedPage, sofia('2025-01-07T01:00:00'));
    try {
      const view = await snapshot(page);
      const times = (day) => view.cards.filter((card) => card.column === day).map((card) => `${card.time} ${card.title}`);
      assert.deepEqual(times('Monday'), ['09:05 – 10:30 Morning Show', '10:30 – 11:05 Guest', '11:05 – 12:05 Morning Show',
        '22:05 – 24:00 Night Shift']);
      assert.deepEqual(times('Tuesday'), ['22:05 – 06:05 (continued) Night Shift']);
      assert.deepEqual(times('Wednesday'), ['18:00 – 19:30 Talk']);
      assert.equal(await page.locator('.day-column[data-day="Tuesday"] .program.is-continued').count(), 1);
      // The live box names the whole program, not the part after midnight.
      assert.deepEqual([view.box.title, view.box.time], ['Night Shift', '22:05 – 06:05']);
      assert.deepEqual(liveTitles(view), ['Tuesday 22:05 – 06:05 (continued)']);
      assert.deepEqual(seen.errors, []);
    } finally {
      await close();
    }
  });

  test('ends a name or description cut to fit a card with an ellipsis and keeps the whole text in its tooltip and name', async () => {
    const { page, seen, close } = await openPage(airedPage, sofia('2025-01-08T12:00:00'));
    try {
      const fitted = await page.evaluate(() => [...document.querySelectorAll('#week-view .program')].map((card) => {
        const title = card.querySelector('.program-title');
        const description = card.querySelector('.program-description');
        const clamp = (el) => (el ? getComputedStyle(el).webkitLineClamp : null);
        const inside = (el) => !el || getComputedStyle(el).display === 'none' ||
          el.getBoundingClientRect().bottom <= card.getBoundingClientRect().bottom + 1;
        return {
          title: card.dataset.title, tooltip: card.getAttribute('title'), name: card.getAttribute('aria-label'),
          titleClamp: clamp(title), descriptionClamp: clamp(description),
          descriptionShown: description ? getComputedStyle(description).display !== 'none' : null,
          textInside: inside(title) && inside(description),
          overflow: getComputedStyle(title).textOverflow,
        };
      }));
      const long = fitted.filter((card) => card.title.startsWith(LONG_TITLE));
      assert.equal(long.length, 3);
      for (const card of long) {
        assert.equal(card.tooltip, `${card.title}\n${LONG_DESCRIPTION}`);
        assert.equal(card.name, `09:00 – 10:00, ${card.title}. ${LONG_DESCRIPTION}`);
        assert.ok(card.titleClamp !== 'none' || (card.descriptionShown && card.descriptionClamp !== 'none'), JSON.stringify(card));
        assert.ok(card.textInside, JSON.stringify(card));
      }
      // A card whose text fits keeps its own name and no tooltip; one of the
      // least height (Guest, 35 minutes) has no room for its title's line.
      const fits = fitted.filter((card) => ['Morning Show', 'Night Shift', 'Talk'].includes(card.title));
      assert.equal(fits.length, 5);
      assert.deepEqual(fitted.filter((card) => card.title === 'Guest').map((card) => card.tooltip), ['Guest']);
      for (const card of fits) assert.deepEqual([card.tooltip, card.name, card.titleClamp], [null, null, 'none'], card.title);
      // Each long card is found by its whole text.
      assert.equal(await page.getByRole('article', { name: `${LONG_TITLE} b. ${LONG_DESCRIPTION}`, exact: false }).count(), 1);
      assert.deepEqual(seen.errors, []);
      if (screenshotDir) {
        fs.mkdirSync(screenshotDir, { recursive: true });
        await page.screenshot({ path: path.join(screenshotDir, 'public-page-aired.png'), fullPage: true });
      }
    } finally {
      await close();
    }
  });
});
