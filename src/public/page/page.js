const HOUR_HEIGHT = 72;
const DAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"];
const MINUTE = 60000;
const DAY = 24 * 60 * MINUTE;
const VIEW_KEY = "tallomar.timeView";
const PHONE = "(max-width: 699px)";
// On paper: pixels per hour, the smallest card, the height of a landscape A4
// or Letter page inside its margins (a little less), and what the page's
// header (with the footer's lines moved up under it) and the day headings
// take of it.
const PRINT_HOUR_HEIGHT = 48;
const PRINT_MIN_CARD = 30;
const PRINT_PAGE_HEIGHT = 705;
const PRINT_HEADER_HEIGHT = 190;
const PRINT_HEADINGS_HEIGHT = 40;

// Date-times are wall-clock readings kept as milliseconds, as if the clock
// were UTC's: the entries' date-times without zone, the station's clock and
// the listener's clock all compare and subtract directly, free of the
// browser's daylight-saving changes.
function parseDate(v) {
  const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?/.exec(v ?? "");
  return m ? Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +(m[6] ?? 0)) : NaN;
}

function minutesSinceMidnight(d) {
  const t = new Date(d);
  return t.getUTCHours() * 60 + t.getUTCMinutes();
}

function durationMinutes(s, e) {
  return Math.max(1, Math.round((e - s) / 60000));
}

function dayStart(w) {
  return Math.floor(w / DAY) * DAY;
}

const two = n => String(n).padStart(2, "0");

// "HH:MM" on the 24-hour clock, whatever the browser's language.
function clockText(w) {
  const t = new Date(w);
  return two(t.getUTCHours()) + ":" + two(t.getUTCMinutes());
}

function escapeHtml(v) {
  const holder = document.createElement("div");
  holder.textContent = v ?? "";
  return holder.innerHTML;
}

function contrastColor(h) {
  const hex = (h ?? "").replace("#", "");
  if (hex.length !== 6) return "#fff";
  const red = parseInt(hex.slice(0, 2), 16);
  const green = parseInt(hex.slice(2, 4), 16);
  const blue = parseInt(hex.slice(4, 6), 16);
  if ([red, green, blue].some(Number.isNaN)) return "#fff";
  const brightness = (299 * red + 587 * green + 114 * blue) / 1000;
  return brightness >= 145 ? "#06101f" : "#fff";
}

const stationFormatter = new Intl.DateTimeFormat("en-CA", {
  timeZone: STATION_TIMEZONE,
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
  hour: "2-digit",
  minute: "2-digit",
  second: "2-digit",
  hourCycle: "h23"
});

// The station's clock at the instant `instant` (milliseconds since the epoch).
function stationClock(instant) {
  const fields = {};
  for (const part of stationFormatter.formatToParts(new Date(instant))) {
    if (part.type !== "literal") fields[part.type] = Number(part.value);
  }
  return Date.UTC(fields.year, fields.month - 1, fields.day, fields.hour % 24, fields.minute, fields.second);
}

function stationNow() {
  return stationClock(Date.now());
}

// The instant at which the station's clock reads `w`.
function stationInstant(w) {
  let instant = w - (stationClock(w) - w);
  instant = w - (stationClock(instant) - instant);
  return instant;
}

// The listener's (the browser's) clock at `instant`.
function listenerClock(instant) {
  return instant - new Date(instant).getTimezoneOffset() * MINUTE;
}

const LISTENER_TIMEZONE = new Intl.DateTimeFormat().resolvedOptions().timeZone || "";
const WEEK_START = parseDate(WEEK.start);
const WEEK_END = parseDate(WEEK.end);
const WEEK_LABEL_TEXT = document.querySelector(".week-label").textContent;

// Whether the listener's clock differs from the station's at some hour of the week.
function listenerDiffers() {
  const first = stationInstant(WEEK_START);
  for (let instant = first; instant <= stationInstant(WEEK_END); instant += 60 * MINUTE) {
    if (stationClock(instant) !== listenerClock(instant)) return true;
  }
  return false;
}

function readView() {
  try {
    return localStorage.getItem(VIEW_KEY) === "listener" ? "listener" : "station";
  } catch (e) {
    return "station";
  }
}

function storeView(view) {
  try {
    localStorage.setItem(VIEW_KEY, view);
  } catch (e) {
    // A browser that keeps nothing shows the station's time next time.
  }
}

const OFFER_LISTENER_TIME = listenerDiffers();
let view = OFFER_LISTENER_TIME ? readView() : "station";

function shownNow() {
  return view === "listener" ? listenerClock(Date.now()) : stationNow();
}

function fill(text, values) {
  return text.replace(/\{(\w+)\}/g, (whole, key) => values[key] ?? whole);
}

// "Dec 14" or "14 дек" in the page's language.
function dayAndMonth(w) {
  const t = new Date(w);
  const month = TEXTS.months[t.getUTCMonth()];
  return document.documentElement.lang === "bg" ? t.getUTCDate() + " " + month : month + " " + t.getUTCDate();
}

function weekLabel(first, last) {
  const range = dayAndMonth(first) + " – " + dayAndMonth(last);
  const year = new Date(last).getUTCFullYear();
  return document.documentElement.lang === "bg" ? range + " " + year + " г." : range + ", " + year;
}

// The day columns of the view: key, heading and the wall-clock midnight
// that starts the day (none in the station's view, where entries are placed
// by their day name).
function viewColumns() {
  if (view === "station") return DAYS.map((day, i) => ({ key: day, heading: TEXTS.days[i], midnight: null }));
  const first = dayStart(listenerClock(stationInstant(WEEK_START)));
  const last = dayStart(listenerClock(stationInstant(WEEK_END) - 1));
  const columns = [];
  for (let midnight = first; midnight <= last; midnight += DAY) {
    const name = TEXTS.days[(new Date(midnight).getUTCDay() + 6) % 7];
    columns.push({ key: String(midnight), heading: name + ", " + dayAndMonth(midnight), midnight });
  }
  return columns;
}

// The cards of the station's view: one per entry, in its day's column, with
// the entry's own times.  The halves of a program split at midnight know
// the whole program (`from`, `to`); the second half says where the program
// really starts and that it is continued.
function stationCards() {
  const cards = [];
  for (const p of PROGRAMS) {
    const card = {
      p, column: p.day, start: parseDate(p.start), end: parseDate(p.end), text: p.start_time + " – " + p.end_time,
      from: parseDate(p.start), to: parseDate(p.end), continued: false
    };
    const before = cards[cards.length - 1];
    if (before && before.p.event_id === p.event_id && before.p.title === p.title && before.p.end_time === "24:00" &&
        before.p.end === p.start) {
      card.from = before.from;
      card.text = before.p.start_time + " – " + p.end_time;
      card.continued = true;
      before.to = card.end;
    }
    cards.push(card);
  }
  return cards;
}

// The cards of the listener's view: the halves of a program split at the
// station's midnight joined again, moved to the listener's clock and cut at
// the listener's midnights; a part outside the week's days is not drawn, and
// the last part drawn says when the program really ends.
function listenerCards(columns) {
  const programs = [];
  for (const p of PROGRAMS) {
    const before = programs[programs.length - 1];
    if (before && before.p.event_id === p.event_id && before.p.title === p.title && before.endText === "24:00" &&
        before.endDate === p.start) {
      before.endDate = p.end;
      before.endText = p.end_time;
      continue;
    }
    programs.push({ p, startDate: p.start, endDate: p.end, endText: p.end_time });
  }
  const known = new Set(columns.map(c => c.midnight));
  const cards = [];
  for (const program of programs) {
    const start = listenerClock(stationInstant(parseDate(program.startDate)));
    const end = listenerClock(stationInstant(parseDate(program.endDate)));
    if (!(start < end)) continue;
    const parts = [];
    for (let from = start; from < end; from = dayStart(from) + DAY) {
      if (known.has(dayStart(from))) parts.push({ from, to: Math.min(end, dayStart(from) + DAY) });
    }
    parts.forEach((part, i) => {
      const last = i === parts.length - 1;
      const to = last ? end : part.to;
      const endText = to === dayStart(part.from) + DAY ? "24:00" : clockText(to);
      const continued = part.from !== start;
      cards.push({
        p: program.p, column: String(dayStart(part.from)), start: part.from, end: last ? end : part.to,
        text: clockText(continued ? start : part.from) + " – " + endText, from: start, to: end, continued
      });
    });
  }
  return cards;
}

function createTimeColumn() {
  const column = document.createElement("div");
  column.className = "time-column";
  for (let hour = 0; hour < 24; hour++) {
    const label = document.createElement("div");
    label.className = "time-label";
    label.textContent = String(hour).padStart(2, "0") + ":00";
    column.appendChild(label);
  }
  return column;
}

function createProgramCard(c) {
  const p = c.p;
  const s = c.start;
  const visibleEnd = Math.min(c.end, dayStart(s) + DAY);
  const card = document.createElement("article");
  card.className = "program";
  card.dataset.start = String(c.start);
  card.dataset.end = String(c.end);
  card.dataset.from = String(c.from ?? c.start);
  card.dataset.to = String(c.to ?? c.end);
  card.dataset.title = p.title;
  card.dataset.eventId = p.event_id;
  if (p.description) card.dataset.description = p.description;
  if (c.continued) card.classList.add("is-continued");
  card.style.top = (minutesSinceMidnight(s) / 60 * HOUR_HEIGHT) + "px";
  card.style.height = Math.max(42, durationMinutes(s, visibleEnd) / 60 * HOUR_HEIGHT - 5) + "px";
  const color = p.color || "#4EA3FF";
  card.style.background = color;
  card.style.color = contrastColor(color);
  card.style.setProperty("--card-color", color);
  let content = '<div class="program-time">' + escapeHtml(c.text);
  if (c.continued) content += ' <span class="program-continued">(' + escapeHtml(TEXTS.continued) + ")</span>";
  content += "</div>";
  content += '<div class="program-title">' + escapeHtml(p.title) + "</div>";
  const details = CARDS[p.event_id] ?? {};
  if (details.hosts) content += '<div class="program-hosts">' + escapeHtml(details.hosts) + "</div>";
  if (p.description) {
    content += '<div class="program-description">' + escapeHtml(p.description) + "</div>";
  }
  content += '<div class="program-progress" hidden><span></span></div>';
  card.innerHTML = content;
  // A card opens its program's details: a button over the whole card, for
  // the mouse and the keyboard alike.
  const open = document.createElement("button");
  open.type = "button";
  open.className = "program-open";
  open.setAttribute("aria-haspopup", "dialog");
  open.setAttribute("aria-label", p.title + ", " + c.text);
  open.addEventListener("click", () => openDetails(p, open));
  card.appendChild(open);
  return card;
}

// An element of the details with its class and text.
function detailsElement(tag, className, text) {
  const element = document.createElement(tag);
  if (className) element.className = className;
  if (text !== undefined) element.textContent = text;
  return element;
}

// A link of the details, or nothing without an address.
function detailsLink(text, address) {
  if (!address) return null;
  const link = detailsElement("a", "action", text);
  link.href = address;
  return link;
}

// The program's details in the page's dialog: picture, name, hosts, its
// airings this week as the grid shows them, description and links.
function openDetails(p, card) {
  const details = CARDS[p.event_id] ?? {};
  const dialog = document.getElementById("details");
  const head = detailsElement("div", "details-head");
  if (details.image) {
    const image = detailsElement("img", "details-image");
    image.src = details.image;
    image.alt = "";
    head.appendChild(image);
  }
  const names = detailsElement("div");
  const title = detailsElement("h3", "", p.title);
  title.id = "details-title";
  names.appendChild(title);
  if (details.hosts) names.appendChild(detailsElement("p", "details-hosts", details.hosts));
  head.appendChild(names);
  const headings = new Map([...document.querySelectorAll("#week-view .day-column")].map((column, i) =>
    [column, document.querySelectorAll("#week-view .day-heading")[i].textContent]));
  const times = detailsElement("ul", "details-times");
  times.setAttribute("aria-label", TEXTS.details_times);
  for (const other of document.querySelectorAll("#week-view .program")) {
    if (other.dataset.eventId !== p.event_id || other.classList.contains("is-continued")) continue;
    times.appendChild(detailsElement("li", "",
      headings.get(other.parentElement) + ": " + other.querySelector(".program-time").textContent));
  }
  // Served from a web site, the calendar opens in the listener's calendar app.
  const feed = details.feed && /^https?:$/.test(location.protocol)
    ? new URL(details.feed, location.href).href.replace(/^https?:/, "webcal:") : details.feed;
  const links = detailsElement("div", "details-links");
  for (const link of [detailsLink(TEXTS.programme_page, details.url),
    detailsLink(TEXTS.listen_again, details.listen_again_url), detailsLink(TEXTS.add_programme, feed)]) {
    if (link) links.appendChild(link);
  }
  const form = detailsElement("form");
  form.method = "dialog";
  const closeButton = detailsElement("button", "action", TEXTS.close);
  closeButton.type = "submit";
  closeButton.id = "details-close";
  form.appendChild(closeButton);
  dialog.replaceChildren(head, times);
  if (p.description) dialog.appendChild(detailsElement("p", "details-description", p.description));
  dialog.append(links, form);
  dialog.returnFocusTo = card;
  dialog.showModal();
  closeButton.focus();
}

// A card's title and description cut to the lines that fit into it, each
// cut text ending with "…"; a card with a cut text has the whole of it in
// its tooltip and accessible name.  The title keeps one line at least; a
// description without room for a line is left out.
function fitCardText(card) {
  const texts = [card.querySelector(".program-title"), card.querySelector(".program-hosts"),
    card.querySelector(".program-description")].filter(Boolean);
  for (const el of texts) {
    el.style.removeProperty("display");
    el.style.removeProperty("-webkit-line-clamp");
  }
  card.removeAttribute("title");
  card.removeAttribute("aria-label");
  if (card.clientHeight === 0) return;
  const bottom = card.clientHeight - parseFloat(getComputedStyle(card).paddingBottom);
  let cut = false;
  for (const el of texts) {
    const lineHeight = parseFloat(getComputedStyle(el).lineHeight);
    const room = bottom - el.offsetTop;
    const title = el.classList.contains("program-title");
    const fits = el.scrollHeight <= room + 1 && el.scrollWidth <= el.clientWidth + 1;
    if (fits) continue;
    const lines = Math.floor((room + 1) / lineHeight);
    if (lines < 1 && !title) {
      el.style.display = "none";
    } else {
      el.style.display = "-webkit-box";
      el.style.setProperty("-webkit-line-clamp", String(Math.max(1, lines)));
    }
    cut = true;
  }
  if (!cut) return;
  const p = { title: card.dataset.title, description: card.dataset.description ?? "" };
  const whole = p.description ? p.title + "\n" + p.description : p.title;
  card.title = whole;
  const time = card.querySelector(".program-time").textContent;
  card.setAttribute("aria-label", time + ", " + whole.replace("\n", ". "));
}

function fitCardTexts() {
  for (const card of document.querySelectorAll("#week-view .program")) fitCardText(card);
}

// Cards of one column that overlap share its width side by side: each group
// of cards drawn over one another gets as many lanes as it needs at once,
// each card the first lane free at its top.
function placeSideBySide(cards) {
  const boxes = cards.map((card, index) => {
    const top = parseFloat(card.style.top);
    return { card, index, top, bottom: top + parseFloat(card.style.height), lane: 0 };
  }).filter(b => !Number.isNaN(b.top)).sort((a, b) => a.top - b.top || a.index - b.index);
  let group = [];
  let groupBottom = -Infinity;
  const finish = () => {
    const lanes = Math.max(0, ...group.map(b => b.lane)) + 1;
    if (lanes > 1) {
      for (const b of group) {
        b.card.style.left = "calc(5px + (100% - 10px) * " + b.lane + " / " + lanes + ")";
        b.card.style.width = "calc((100% - 10px) / " + lanes + " - 4px)";
        b.card.style.right = "auto";
      }
    }
    group = [];
  };
  for (const box of boxes) {
    if (box.top >= groupBottom) {
      finish();
      groupBottom = -Infinity;
    }
    const ends = [];
    for (const b of group) ends[b.lane] = Math.max(ends[b.lane] ?? -Infinity, b.bottom);
    let lane = 0;
    while (ends[lane] !== undefined && ends[lane] > box.top) lane++;
    box.lane = lane;
    group.push(box);
    groupBottom = Math.max(groupBottom, box.bottom);
  }
  finish();
}

// The card's minutes of its day as drawn on paper at `hourHeight` pixels an
// hour: from its start to its visible end, at least PRINT_MIN_CARD pixels
// (or an hour's height, where that is less).
function printedMinutes(c, hourHeight) {
  const from = minutesSinceMidnight(c.start);
  const visibleEnd = Math.min(c.end, dayStart(c.start) + DAY);
  const least = Math.min(PRINT_MIN_CARD, hourHeight);
  const height = Math.max(least, durationMinutes(c.start, visibleEnd) / 60 * hourHeight - 3);
  return { from, to: from + height / hourHeight * 60 };
}

// The minutes of the day that the printed week shows: from the hour of the
// earliest start of any day to the hour after the latest end (the whole day
// without cards).
function printHours(cards) {
  if (cards.length === 0) return [0, 24 * 60];
  let from = 24 * 60;
  let to = 0;
  for (const c of cards) {
    const start = minutesSinceMidnight(c.start);
    const end = start + durationMinutes(c.start, Math.min(c.end, dayStart(c.start) + DAY));
    from = Math.min(from, Math.floor(start / 60) * 60);
    to = Math.max(to, Math.min(24 * 60, Math.ceil(end / 60) * 60));
  }
  return [from, Math.max(to, from + 60)];
}

// The week for paper: one sheet of all the days, with the day headings,
// its hours as high as fit under the page's header on one landscape page of
// A4 or Letter.
function buildPrintView(columns, cards) {
  const view = document.getElementById("print-view");
  view.replaceChildren();
  const [from, to] = printHours(cards);
  const room = PRINT_PAGE_HEIGHT - PRINT_HEADER_HEIGHT - PRINT_HEADINGS_HEIGHT;
  const hourHeight = Math.min(PRINT_HOUR_HEIGHT, room / ((to - from) / 60));
  const sheet = document.createElement("div");
  sheet.className = "print-sheet";
  sheet.style.gridTemplateColumns = "3.4em repeat(" + columns.length + ",minmax(0,1fr))";
  sheet.appendChild(document.createElement("div")).className = "print-corner";
  for (const column of columns) {
    const heading = sheet.appendChild(document.createElement("div"));
    heading.className = "print-heading";
    heading.textContent = column.heading;
  }
  const height = (to - from) / 60 * hourHeight;
  const hours = sheet.appendChild(document.createElement("div"));
  hours.className = "print-hours";
  hours.style.height = height + "px";
  // An hour too close to the end of the sheet to be read is left out.
  for (let hour = Math.ceil(from / 60); hour * 60 < to - 15; hour++) {
    const label = hours.appendChild(document.createElement("div"));
    label.className = "print-hour";
    label.style.top = (hour * 60 - from) / 60 * hourHeight + "px";
    label.textContent = two(hour) + ":00";
  }
  for (const column of columns) {
    const day = sheet.appendChild(document.createElement("div"));
    day.className = "print-day";
    day.style.height = height + "px";
    const drawn = [];
    for (const c of cards) {
      if (c.column !== column.key) continue;
      const span = printedMinutes(c, hourHeight);
      const end = Math.min(span.to, to);
      const card = day.appendChild(createProgramCard(c));
      card.style.top = (span.from - from) / 60 * hourHeight + "px";
      card.style.height = (end - span.from) / 60 * hourHeight + "px";
      card.querySelector(".program-progress").remove();
      drawn.push(card);
    }
    placeSideBySide(drawn);
  }
  view.appendChild(sheet);
}

function buildWeekView() {
  const grid = document.getElementById("week-view");
  const nav = document.getElementById("day-nav");
  grid.replaceChildren();
  nav.replaceChildren();
  const columns = viewColumns();
  grid.style.setProperty("--days", String(columns.length));
  const corner = document.createElement("div");
  corner.className = "corner";
  grid.appendChild(corner);
  for (const column of columns) {
    const heading = document.createElement("div");
    heading.className = "day-heading";
    heading.textContent = column.heading;
    grid.appendChild(heading);
  }
  grid.appendChild(createTimeColumn());
  const cards = view === "station" ? stationCards() : listenerCards(columns);
  for (const c of columns) {
    const column = document.createElement("div");
    column.className = "day-column";
    column.dataset.day = c.key;
    const drawn = [];
    for (const card of cards) {
      if (card.column === c.key) drawn.push(column.appendChild(createProgramCard(card)));
    }
    placeSideBySide(drawn);
    grid.appendChild(column);
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = c.heading;
    button.addEventListener("click", () => showColumn(column));
    nav.appendChild(button);
  }
  buildPrintView(columns, cards);
  fitCardTexts();
  document.querySelector(".week-label").textContent = view === "station" || PROGRAMS.length === 0
    ? WEEK_LABEL_TEXT : weekLabel(columns[0].midnight, columns[columns.length - 1].midnight);
  document.getElementById("zone-note").textContent =
    fill(TEXTS.times_shown, { zone: view === "station" ? STATION_TIMEZONE : LISTENER_TIMEZONE });
  const toggle = document.getElementById("time-toggle");
  toggle.hidden = !OFFER_LISTENER_TIME;
  toggle.textContent = view === "station"
    ? fill(TEXTS.my_time, { zone: LISTENER_TIMEZONE }) : fill(TEXTS.station_time, { zone: STATION_TIMEZONE });
}

// Scrolls the grid sideways so that `column` stands just right of the hours.
function showColumn(column) {
  const grid = document.getElementById("week-view");
  const hours = grid.querySelector(".time-column");
  grid.scrollLeft = column.offsetLeft - hours.offsetWidth;
}

function isStale(stationTime) {
  return stationTime < WEEK_START || stationTime >= WEEK_END;
}

// The column of the shown clock's today, if the grid has one.
function todaysColumn(now) {
  const key = view === "station" ? DAYS[(new Date(now).getUTCDay() + 6) % 7] : String(dayStart(now));
  return document.querySelector('.day-column[data-day="' + key + '"]');
}

const LIVE_NOW_TEXT = document.querySelector("#now-playing small").textContent;

// The card of the program that starts next after `now`: the earliest start,
// the first such card in document order.
function nextCard(now) {
  let next = null;
  for (const card of document.querySelectorAll("#week-view .program")) {
    const from = Number(card.dataset.from);
    if (from > now && (!next || from < Number(next.dataset.from))) next = card;
  }
  return next;
}

function updateLiveState() {
  const stale = isStale(stationNow());
  const notice = document.getElementById("stale-notice");
  notice.hidden = !stale;
  notice.textContent = stale ? fill(TEXTS.stale, { week: WEEK.label }) : "";
  const now = shownNow();
  let active = null;
  for (const card of document.querySelectorAll("#week-view .program")) {
    const s = Number(card.dataset.start);
    const e = Number(card.dataset.end);
    const live = !stale && s <= now && now < e;
    const progress = card.querySelector(".program-progress");
    const bar = progress.querySelector("span");
    card.classList.toggle("is-live", live);
    if (live) {
      progress.hidden = false;
      bar.style.width = Math.min(100, Math.max(0, (now - s) / (e - s) * 100)) + "%";
      active = card;
    } else {
      progress.hidden = true;
      bar.style.width = "0%";
    }
  }
  // Between programs the box says what comes next, and nothing else.
  const shown = active ?? (stale ? null : nextCard(now));
  const box = document.getElementById("now-playing");
  box.hidden = !shown;
  box.classList.toggle("is-next", Boolean(shown) && !active);
  box.querySelector("small").textContent = active ? LIVE_NOW_TEXT : TEXTS.up_next_label;
  if (shown) {
    document.getElementById("now-title").textContent = shown.dataset.title;
    document.getElementById("now-time").textContent =
      clockText(Number(shown.dataset.from)) + " – " + clockText(Number(shown.dataset.to));
  }
  updateCurrentTimeLine(now);
  markTodaysButton(now, stale);
}

function updateCurrentTimeLine(now) {
  for (const line of document.querySelectorAll(".current-time-line")) line.remove();
  const column = todaysColumn(now);
  if (!column) return;
  const line = document.createElement("div");
  line.className = "current-time-line";
  line.style.top = (minutesSinceMidnight(now) / 60 * HOUR_HEIGHT) + "px";
  column.appendChild(line);
}

// On a phone the grid opens on today's column (when the week has it),
// scrolled to the current hour.
function showToday() {
  if (!window.matchMedia(PHONE).matches || isStale(stationNow())) return;
  const now = shownNow();
  const column = todaysColumn(now);
  if (!column) return;
  showColumn(column);
  document.getElementById("week-view").scrollTop = Math.floor(minutesSinceMidnight(now) / 60) * HOUR_HEIGHT;
}

// The day button of today's column says so (while the week is current).
function markTodaysButton(now, stale) {
  const today = stale ? null : todaysColumn(now);
  const columns = [...document.querySelectorAll("#week-view .day-column")];
  document.querySelectorAll("#day-nav button").forEach((button, i) => {
    const current = columns[i] === today;
    button.classList.toggle("is-today", current);
    if (current) button.setAttribute("aria-current", "date");
    else button.removeAttribute("aria-current");
  });
}
