const HOUR_HEIGHT = 72;
const DAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"];

function parseDate(v) {
  return new Date(v);
}

function minutesSinceMidnight(d) {
  return d.getHours() * 60 + d.getMinutes();
}

function durationMinutes(s, e) {
  return Math.max(1, Math.round((e - s) / 60000));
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

function stationNow() {
  const formatter = new Intl.DateTimeFormat("en-CA", {
    timeZone: STATION_TIMEZONE,
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
    second: "2-digit",
    hourCycle: "h23"
  });
  const fields = {};
  for (const part of formatter.formatToParts(new Date())) {
    if (part.type !== "literal") fields[part.type] = Number(part.value);
  }
  return new Date(fields.year, fields.month - 1, fields.day, fields.hour, fields.minute, fields.second);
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

function createProgramCard(p) {
  const s = parseDate(p.start);
  const e = parseDate(p.end);
  const visibleEnd = e.getDate() !== s.getDate()
    ? new Date(s.getFullYear(), s.getMonth(), s.getDate() + 1)
    : e;
  const card = document.createElement("article");
  card.className = "program";
  card.dataset.start = p.start;
  card.dataset.end = p.end;
  card.dataset.title = p.title;
  card.style.top = (minutesSinceMidnight(s) / 60 * HOUR_HEIGHT) + "px";
  card.style.height = Math.max(42, durationMinutes(s, visibleEnd) / 60 * HOUR_HEIGHT - 5) + "px";
  const color = p.color || "#4EA3FF";
  card.style.background = color;
  card.style.color = contrastColor(color);
  let content = '<div class="program-time">' + p.start_time + " – " + p.end_time + "</div>";
  content += '<div class="program-title">' + escapeHtml(p.title) + "</div>";
  if (p.description) {
    content += '<div class="program-description">' + escapeHtml(p.description) + "</div>";
  }
  content += '<div class="program-progress" hidden><span></span></div>';
  card.innerHTML = content;
  return card;
}

function buildWeekView() {
  const grid = document.getElementById("week-view");
  grid.replaceChildren();
  const corner = document.createElement("div");
  corner.className = "corner";
  grid.appendChild(corner);
  for (const day of DAYS) {
    const heading = document.createElement("div");
    heading.className = "day-heading";
    heading.textContent = day;
    grid.appendChild(heading);
  }
  grid.appendChild(createTimeColumn());
  for (const day of DAYS) {
    const column = document.createElement("div");
    column.className = "day-column";
    column.dataset.day = day;
    for (const p of PROGRAMS) {
      if (p.day === day) column.appendChild(createProgramCard(p));
    }
    grid.appendChild(column);
  }
}

function updateLiveState() {
  const now = stationNow();
  let active = null;
  for (const card of document.querySelectorAll(".program")) {
    const s = parseDate(card.dataset.start);
    const e = parseDate(card.dataset.end);
    const live = s <= now && now < e;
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
  const box = document.getElementById("now-playing");
  if (active) {
    const time = d => d.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });
    box.hidden = false;
    document.getElementById("now-title").textContent = active.dataset.title;
    document.getElementById("now-time").textContent =
      time(parseDate(active.dataset.start)) + " – " + time(parseDate(active.dataset.end));
  } else {
    box.hidden = true;
  }
  updateCurrentTimeLine(now);
}

function updateCurrentTimeLine(now) {
  for (const line of document.querySelectorAll(".current-time-line")) line.remove();
  const day = DAYS[(now.getDay() + 6) % 7];
  const column = document.querySelector('.day-column[data-day="' + day + '"]');
  if (!column) return;
  const line = document.createElement("div");
  line.className = "current-time-line";
  line.style.top = (minutesSinceMidnight(now) / 60 * HOUR_HEIGHT) + "px";
  column.appendChild(line);
}

if (PROGRAMS.length === 0) {
  const message = document.getElementById("message");
  message.textContent = "No public music programs have been selected yet.";
  message.hidden = false;
}
buildWeekView();
updateLiveState();
setInterval(updateLiveState, 30000);
