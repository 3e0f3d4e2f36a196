// The program on air with its small picture and hosts, and a link to the
// live stream (CARDS, STATION and LISTEN_LIVE come with this script).
function onAirShow() {
  const now = stationNow();
  let current = null;
  for (const show of SHOWS) {
    if (show.start <= now && now < show.end) current = show;
  }
  return current;
}

function cardElement(id, tag, before) {
  let element = document.getElementById(id);
  if (!element) {
    element = document.createElement(tag);
    element.id = id;
    const slot = document.getElementById("on-air");
    slot.insertBefore(element, before ? document.getElementById(before) : null);
  }
  return element;
}

function showCard() {
  const current = onAirShow();
  const card = current ? CARDS[current.p.event_id] ?? {} : {};
  const image = cardElement("on-air-image", "img", "on-air-title");
  image.alt = "";
  image.width = 64;
  image.height = 64;
  image.style.cssText = "float:right; margin-left:8px; border-radius:6px; object-fit:cover";
  image.hidden = !card.small_image;
  if (card.small_image) image.src = card.small_image;
  else image.removeAttribute("src");
  const hosts = cardElement("on-air-hosts", "p", "on-air-time");
  hosts.className = "slot-time";
  hosts.textContent = card.hosts ?? "";
  hosts.hidden = !card.hosts;
  const listen = cardElement("on-air-listen", "a", null);
  listen.textContent = LISTEN_LIVE;
  listen.target = "_blank";
  listen.rel = "noopener";
  listen.style.cssText = "display:inline-block; margin-top:6px; color:inherit; font-weight:700";
  listen.hidden = !(current && STATION.stream_url);
  if (STATION.stream_url) listen.href = STATION.stream_url;
}

const updateWithoutCard = update;
update = function () {
  updateWithoutCard();
  showCard();
};
showCard();
