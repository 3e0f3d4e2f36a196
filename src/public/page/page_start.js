if (PROGRAMS.length === 0) {
  const message = document.getElementById("message");
  message.textContent = TEXTS.no_programs;
  message.hidden = false;
}
document.getElementById("time-toggle").addEventListener("click", () => {
  view = view === "station" ? "listener" : "station";
  storeView(view);
  buildWeekView();
  updateLiveState();
  showToday();
});
// The station's logo in place of the radio sign.
if (STATION.logo) {
  const logo = document.createElement("img");
  logo.src = STATION.logo;
  logo.alt = "";
  document.querySelector(".brand-icon").replaceChildren(logo);
}
// The live stream, from the header and from the live box.
if (STATION.stream_url) {
  for (const id of ["listen-live", "now-listen"]) {
    const link = document.getElementById(id);
    link.href = STATION.stream_url;
    link.target = "_blank";
    link.rel = "noopener";
    link.hidden = false;
  }
}
// Closed, the details give the focus back to the card they came from
// (a card built again since gives it to the week).
document.getElementById("details").addEventListener("close", (event) => {
  const card = event.target.returnFocusTo;
  (card && card.isConnected ? card : document.getElementById("week-view")).focus();
});
// A page served from a web site also offers the feed to subscribe to.
if (/^https?:$/.test(location.protocol)) {
  const link = document.getElementById("subscribe-link");
  link.href = new URL("schedule.ics", location.href).href.replace(/^https?:/, "webcal:");
  link.hidden = false;
}
buildWeekView();
updateLiveState();
showToday();
setInterval(updateLiveState, 30000);
// Text wraps anew at another width: the cards are fitted again.
let fitting = 0;
window.addEventListener("resize", () => {
  cancelAnimationFrame(fitting);
  fitting = requestAnimationFrame(fitCardTexts);
});
