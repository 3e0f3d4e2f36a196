// The 12-hour clock.  CLOCK holds the form of the page's language, as the
// publishing program took it from ICU's locale data (the browser's own
// language plays no part): pieces of a time and of a full hour, each a field
// (["h"], ["hh"], ["mm"], ["a"]) or literal text, and the names of the two
// halves of the day.  The functions of the 24-hour clock above give way to
// these before the page is first drawn.
function clockWritten(pieces, hour, minute) {
  const halfHour = hour % 12 === 0 ? 12 : hour % 12;
  return pieces.map(piece => {
    if (typeof piece === "string") return piece;
    switch (piece[0]) {
      case "h": return String(halfHour);
      case "hh": return two(halfHour);
      case "mm": return two(minute);
      case "a": return hour % 24 < 12 ? CLOCK.am : CLOCK.pm;
      default: return "";
    }
  }).join("");
}

clockText = w => {
  const t = new Date(w);
  return clockWritten(CLOCK.time, t.getUTCHours(), t.getUTCMinutes());
};

// A card's times from its program's start (where a continued card says the
// program really starts) to the card's end, a midnight as 12:00 AM.
const cardsOn24HourClock = { station: stationCards, listener: listenerCards };
const withClockText = c => ({ ...c, text: clockText(c.continued ? c.from : c.start) + " – " + clockText(c.end) });
stationCards = () => cardsOn24HourClock.station().map(withClockText);
listenerCards = columns => cardsOn24HourClock.listener(columns).map(withClockText);

const hourLabelsOn24HourClock = { grid: createTimeColumn, print: buildPrintView };
createTimeColumn = () => {
  const column = hourLabelsOn24HourClock.grid();
  [...column.children].forEach((label, hour) => { label.textContent = clockWritten(CLOCK.hour, hour, 0); });
  return column;
};
buildPrintView = (columns, cards) => {
  hourLabelsOn24HourClock.print(columns, cards);
  for (const label of document.querySelectorAll("#print-view .print-hour")) {
    label.textContent = clockWritten(CLOCK.hour, parseInt(label.textContent, 10), 0);
  }
};
