// The 12-hour clock in the form of the page's language that CLOCK holds (as
// the publishing program took it from ICU's locale data, whatever the
// browser's language), in place of the 24-hour clock above.
clockText = w => {
  const t = new Date(w);
  const hour = t.getUTCHours();
  const halfHour = hour % 12 === 0 ? 12 : hour % 12;
  return CLOCK.time.map(piece => {
    if (typeof piece === "string") return piece;
    switch (piece[0]) {
      case "h": return String(halfHour);
      case "hh": return two(halfHour);
      case "mm": return two(t.getUTCMinutes());
      case "a": return hour < 12 ? CLOCK.am : CLOCK.pm;
      default: return "";
    }
  }).join("");
};
