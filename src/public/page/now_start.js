update();
// Each minute, just after the minute turns.
setTimeout(() => {
  update();
  setInterval(update, MINUTE);
}, MINUTE - Date.now() % MINUTE + 50);
