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
