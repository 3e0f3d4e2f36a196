// The page builder: the fixed text of index.html with the station texts, the
// week label and the program entries put in.
#include "public/website_page.h"

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/text.h"

namespace tallomar {
namespace {

// Text for element content and attribute values.
std::string html_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#x27;"; break;
            default: out += c;
        }
    }
    return out;
}

// A JSON string literal in the JSON library's escaping (short forms, lowercase
// \u00xx for other controls); non-ASCII as it stands or, with `ascii_only`,
// as \u escapes (two for a character beyond U+FFFF).
std::string json_string(std::string_view text, bool ascii_only) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', ascii_only);
}

// Every "<" of a JSON text (they only occur inside its strings) as \u003c, so
// no data can close the script element or open a comment in it.
std::string with_less_than_escaped(const std::string& json) { return replace_char(json, '<', "\\u003c"); }

// The entries as one JSON array on one line, ", " and ": " as separators.
std::string programs_json(const std::vector<ProgramEntry>& programs) {
    std::string out = "[";
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (i > 0) out += ", ";
        out += "{";
        bool first = true;
        for (const auto& [key, value] : program_entry_fields(programs[i])) {
            if (!first) out += ", ";
            first = false;
            out += json_string(key, false) + ": " + json_string(*value, false);
        }
        out += "}";
    }
    out += "]";
    return with_less_than_escaped(out);
}

constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="UTF-8">
  <meta name="viewport" content="width=device-width, initial-scale=1.0">
  <meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
)";

constexpr std::string_view kStyle = R"(  <style>
    :root{--bg:#07111f; --panel:#0d1828; --border:#283850; --text:#f8fafc; --muted:#aebbd0; --accent:#ff8a00; --hour-height:72px; --time-width:72px;}
    *{box-sizing:border-box;}
    html{color-scheme:dark;}
    body{margin:0; min-height:100vh; background:radial-gradient(circle at top,#14243d 0,#07111f 46%); color:var(--text); font-family:"Segoe UI",Tahoma,Arial,sans-serif; -webkit-font-smoothing:antialiased; -moz-osx-font-smoothing:grayscale; text-rendering:optimizeLegibility;}
    .app{width:min(1850px,100%); margin:0 auto; padding:24px;}
    .topbar{display:flex; align-items:center; justify-content:space-between; gap:24px; padding-bottom:18px; border-bottom:1px solid var(--border);}
    .brand{display:flex; align-items:center; gap:14px;}
    .brand-icon{display:grid; width:48px; height:48px; place-items:center; border:1px solid #345174; border-radius:50%; background:#0e2038; font-size:23px;}
    .brand h1{margin:0; font-size:clamp(1.35rem,2vw,2rem);}
    .brand p{margin:4px 0 0; color:var(--muted);}
    .week-label{padding:11px 16px; border:1px solid var(--border); border-radius:9px; background:var(--panel); font-weight:700;}
    .toolbar{display:flex; align-items:center; justify-content:space-between; gap:18px; padding:18px 0 14px;}
    .eyebrow{margin-bottom:4px; color:#78bfff; font-size:.78rem; font-weight:800; letter-spacing:.1em; text-transform:uppercase;}
    .toolbar h2{margin:0; font-size:1.2rem;}
    .now-playing{display:flex; align-items:center; gap:10px; min-width:260px; padding:10px 14px; border:1px solid #a14c16; border-radius:9px; background:#2a160c;}
    .now-playing small,.now-playing strong,.now-playing span{display:block;}
    .now-playing small{color:#ffb06a; font-size:.68rem; font-weight:900; letter-spacing:.12em;}
    .now-playing #now-time{margin-top:2px; color:#f8c89e; font-size:.78rem;}
    .live-dot{width:11px; height:11px; border-radius:50%; background:#ff5a36; animation:pulse 1.8s infinite;}
    @keyframes pulse{0%{box-shadow:0 0 0 0 rgb(255 90 54 / 65%)} 70%{box-shadow:0 0 0 9px rgb(255 90 54 / 0%)} 100%{box-shadow:0 0 0 0 rgb(255 90 54 / 0%)}}
    .message{margin-bottom:14px; padding:14px; border:1px solid #805e25; border-radius:9px; background:#3a2a10; color:#ffe5a8;}
    .week-grid{position:relative; display:grid; grid-template-columns:var(--time-width) repeat(7,minmax(165px,1fr)); overflow:auto; border:1px solid var(--border); border-radius:12px; background:var(--panel); box-shadow:0 22px 55px rgb(0 0 0 / 24%);}
    .corner,.day-heading{position:sticky; top:0; z-index:7; min-height:54px; border-bottom:1px solid var(--border); background:#0a1423;}
    .corner{left:0; z-index:9; border-right:1px solid var(--border);}
    .day-heading{display:grid; place-items:center; padding:8px; border-right:1px solid var(--border); text-align:center; font-weight:800;}
    .time-column{position:sticky; left:0; z-index:5; border-right:1px solid var(--border); background:#0a1423;}
    .time-label{height:var(--hour-height); padding:8px 10px; border-bottom:1px solid var(--border); color:#dce7f7; font-size:.82rem; font-weight:700;}
    .day-column{position:relative; min-height:calc(var(--hour-height) * 24); border-right:1px solid var(--border); background:repeating-linear-gradient(to bottom,transparent 0,transparent calc(var(--hour-height) - 1px),#293850 calc(var(--hour-height) - 1px),#293850 var(--hour-height));}
    .program{position:absolute; left:5px; right:5px; overflow:hidden; padding:9px; border:1px solid rgb(255 255 255 / 22%); border-radius:8px; box-shadow:inset 0 1px rgb(255 255 255 / 15%),0 4px 12px rgb(0 0 0 / 20%); text-shadow:none;}
    .program.is-live{z-index:4; outline:3px solid var(--accent); outline-offset:-3px; box-shadow:inset 0 1px rgb(255 255 255 / 20%),0 0 0 2px rgb(255 138 0 / 25%),0 0 22px rgb(255 138 0 / 55%);}
    .program-time{font-size:.72rem; font-weight:500; line-height:1.3; opacity:.92;}
    .program-title{margin-top:5px; font-size:.86rem; font-weight:700; line-height:1.32;}
    .program-description{margin-top:5px; font-size:.74rem; font-weight:500; line-height:1.42; opacity:.96;}
    .program-progress{position:absolute; right:8px; bottom:8px; left:8px; height:5px; overflow:hidden; border-radius:99px; background:rgb(0 0 0 / 28%);}
    .program-progress > span{display:block; width:0; height:100%; border-radius:inherit; background:#fff; transition:width .35s ease;}
    .current-time-line{position:absolute; right:0; left:0; z-index:6; height:2px; pointer-events:none; background:#ff3b30; box-shadow:0 0 7px rgb(255 59 48 / 80%);}
    .current-time-line::before{position:absolute; top:50%; left:-5px; width:10px; height:10px; border-radius:50%; background:#ff3b30; content:""; transform:translateY(-50%);}
    footer{padding:14px 4px 0; color:var(--muted); text-align:center; font-size:.82rem; line-height:1.55;}
    @media(max-width:900px){.app{padding:14px} .topbar{align-items:flex-start;flex-direction:column} .week-label{width:100%} .toolbar{align-items:stretch;flex-direction:column} .now-playing{width:100%} .week-grid{overflow-x:auto}}
    .now-playing[hidden]{display:none;}
  </style>
</head>
)";

// The script after its two inserted constants.
constexpr std::string_view kScript = R"(    const HOUR_HEIGHT = 72;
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
  </script>
</body>
</html>
)";

}  // namespace

std::array<std::pair<const char*, const std::string*>, 9> program_entry_fields(const ProgramEntry& p) {
    return {{{"event_id", &p.event_id},
             {"title", &p.title},
             {"description", &p.description},
             {"color", &p.color},
             {"start", &p.start},
             {"end", &p.end},
             {"day", &p.day},
             {"start_time", &p.start_time},
             {"end_time", &p.end_time}}};
}

std::string build_page(const StationTexts& station, const std::vector<ProgramEntry>& programs,
                       const std::string& week_label) {
    const std::string name = html_escaped(station.name);
    std::string page(kHead);
    page += "  <title>" + name + " \u2013 Weekly Music Program</title>\n";
    page += kStyle;
    page += "<body>\n";
    page += "  <main class=\"app\">\n";
    page += "    <header class=\"topbar\">\n";
    page += "      <div class=\"brand\"><div class=\"brand-icon\">\U0001F4FB</div><div><h1>" + name + "</h1><p>" +
            html_escaped(station.tagline) + "</p></div></div>\n";
    page += "      <div class=\"week-label\">" + html_escaped(week_label) + "</div>\n";
    page += "    </header>\n";
    page += "    <section class=\"toolbar\">\n";
    page += "      <div><div class=\"eyebrow\">Public Calendar</div><h2>Weekly Music Program</h2></div>\n";
    page += "      <div id=\"now-playing\" class=\"now-playing\" hidden><span class=\"live-dot\"></span><div>"
            "<small>LIVE NOW</small><strong id=\"now-title\"></strong><span id=\"now-time\"></span></div></div>\n";
    page += "    </section>\n";
    page += "    <div id=\"message\" class=\"message\" hidden></div>\n";
    page += "    <section id=\"week-view\" class=\"week-grid\" aria-label=\"Weekly music program\"></section>\n";
    page += "    <footer><div>All times shown in " + html_escaped(station.timezone_name) +
            "</div><div>Schedule subject to change.</div></footer>\n";
    page += "  </main>\n";
    page += "  <script>\n";
    page += "    const PROGRAMS = " + programs_json(programs) + ";\n";
    page += "    const STATION_TIMEZONE = " + json_string(station.timezone_name, true) + ";\n";
    page += kScript;
    return page;
}

}  // namespace tallomar
