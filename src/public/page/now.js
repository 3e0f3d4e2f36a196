const MINUTE = 60000;

// Entry date-times are the station's wall-clock readings, kept as
// milliseconds as if the clock were UTC's.
function parseDate(v) {
  const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?/.exec(v ?? "");
  return m ? Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +(m[6] ?? 0)) : NaN;
}

const two = n => String(n).padStart(2, "0");

function clockText(w) {
  const t = new Date(w);
  return two(t.getUTCHours()) + ":" + two(t.getUTCMinutes());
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

function stationNow() {
  const fields = {};
  for (const part of stationFormatter.formatToParts(new Date())) {
    if (part.type !== "literal") fields[part.type] = Number(part.value);
  }
  return Date.UTC(fields.year, fields.month - 1, fields.day, fields.hour % 24, fields.minute, fields.second);
}

// The programs with the halves of one split at midnight joined again, in
// start order.
const SHOWS = (() => {
  const shows = [];
  for (const p of PROGRAMS) {
    const before = shows[shows.length - 1];
    if (before && before.p.event_id === p.event_id && before.p.title === p.title && before.endText === "24:00" &&
        before.end === parseDate(p.start)) {
      before.end = parseDate(p.end);
      before.endText = p.end_time;
      continue;
    }
    shows.push({ p, start: parseDate(p.start), end: parseDate(p.end), startText: p.start_time, endText: p.end_time });
  }
  return shows.filter(s => s.start < s.end).sort((a, b) => a.start - b.start);
})();

function setSlot(id, show) {
  document.getElementById(id).style.setProperty("--slot-color", show.p.color || "#4EA3FF");
}

function update() {
  const now = stationNow();
  let current = null;
  for (const show of SHOWS) {
    if (show.start <= now && now < show.end) current = show;
  }
  const next = SHOWS.find(show => show.start > now && show !== current) ?? null;
  document.getElementById("on-air").hidden = !current;
  // Between programs only what comes next is said; "off air" only after the last.
  document.getElementById("off-air").hidden = Boolean(current) || Boolean(next);
  if (current) {
    setSlot("on-air", current);
    document.getElementById("on-air-title").textContent = current.p.title;
    document.getElementById("on-air-time").textContent = clockText(current.start) + " – " + clockText(current.end);
    document.getElementById("on-air-description").textContent = current.p.description ?? "";
  }
  document.getElementById("up-next").hidden = !next;
  if (next) {
    setSlot("up-next", next);
    document.getElementById("up-next-title").textContent = next.p.title;
    document.getElementById("up-next-time").textContent = clockText(next.start);
  }
}

