// The cinema's web page: the programme, a show's live seat map, holds and
// reservations. Plain JavaScript, no build step; English or German by the
// browser's language.
"use strict";

const de = (navigator.language || "en").toLowerCase().startsWith("de");
const T = {
  title: ["Cinema tickets", "Kinokarten"],
  loading: ["Loading…", "Wird geladen…"],
  programme: ["Programme", "Programm"],
  noShows: ["No shows on this day.", "An diesem Tag keine Vorstellungen."],
  fares: ["Fares", "Preise"],
  howMany: ["How many seats?", "Wie viele Plätze?"],
  cls: ["Class", "Kategorie"],
  find: ["Find seats for me", "Plätze für mich suchen"],
  screen: ["Screen", "Leinwand"],
  seats: ["Seats, screen at the top", "Sitzplan, Leinwand oben"],
  row: ["Row", "Reihe"],
  seat: ["seat", "Platz"],
  free: ["free", "frei"],
  sold: ["sold", "verkauft"],
  held: ["held", "reserviert"],
  selected: ["selected", "ausgewählt"],
  freeLeft: ["%1 seats free", "%1 Plätze frei"],
  hold: ["Hold these seats", "Diese Plätze halten"],
  heldUntil: ["Held for you until %1", "Für Sie gehalten bis %1"],
  timeLeft: ["Time left: %1", "Verbleibende Zeit: %1"],
  more: ["Need more time?", "Mehr Zeit?"],
  release: ["Release", "Freigeben"],
  reserve: ["Reserve", "Reservieren"],
  name: ["Name", "Name"],
  phone: ["Phone", "Telefon"],
  email: ["E-mail (optional)", "E-Mail (freiwillig)"],
  total: ["Total", "Summe"],
  code: ["Your code", "Ihr Code"],
  qr: ["QR code of %1", "QR-Code von %1"],
  collect: ["Collect and pay at any counter by %1", "Abholen und bezahlen an jeder Kasse bis %1"],
  cancelLink: ["Cancel this reservation", "Diese Reservierung stornieren"],
  cancelled: ["The reservation is cancelled.", "Die Reservierung ist storniert."],
  justTaken: ["Row %1 seat %2 was just taken", "Reihe %1 Platz %2 wurde gerade vergeben"],
  warn2: ["Your seats are held for 2 more minutes.", "Ihre Plätze werden noch 2 Minuten gehalten."],
  warn30: ["Your seats are held for 30 more seconds.", "Ihre Plätze werden noch 30 Sekunden gehalten."],
  expired: ["Your hold has ended: the seats are free again.", "Die Reservierungszeit ist abgelaufen: die Plätze sind wieder frei."],
  privacy: ["We keep your name and number until the show to hand over your tickets.", "Wir speichern Name und Nummer bis zur Vorstellung, um Ihnen die Karten zu geben."],
  err_seat_taken: ["Row %1 seat %2 was just taken", "Reihe %1 Platz %2 wurde gerade vergeben"],
  err_share_full: ["No more seats of this show can be booked online: please come to the counter.", "Für diese Vorstellung sind online keine Plätze mehr zu haben: bitte an der Kasse."],
  err_phone_limit: ["This number already has two reservations for the day.", "Für diese Nummer gibt es an dem Tag schon zwei Reservierungen."],
  err_bad_field: ["Please check: %1", "Bitte prüfen: %1"],
  err_not_enough: ["Not enough seats of this class are free.", "Nicht genug freie Plätze in dieser Kategorie."],
  err_busy: ["Busy: please try again.", "Ausgelastet: bitte noch einmal versuchen."],
  err_closed: ["This show is no longer sold online.", "Diese Vorstellung wird online nicht mehr verkauft."],
  err_hold_expired: ["Your hold has ended: the seats are free again.", "Die Reservierungszeit ist abgelaufen: die Plätze sind wieder frei."],
  err_no_more_time: ["No more time can be added.", "Mehr Zeit ist nicht möglich."],
  err_not_found: ["No such reservation.", "Keine solche Reservierung."],
  err: ["Something went wrong. Please try again.", "Etwas ist schiefgegangen. Bitte noch einmal versuchen."],
};
function t(key, ...args) {
  let s = (T[key] || T.err)[de ? 1 : 0];
  args.forEach((a, i) => { s = s.replace("%" + (i + 1), a); });
  return s;
}
document.documentElement.lang = de ? "de" : "en";
document.querySelectorAll("[data-t]").forEach(e => { e.textContent = t(e.dataset.t); });
document.title = t("title");

const main = document.getElementById("main");
const live = document.getElementById("live");
function say(text) { live.textContent = ""; setTimeout(() => { live.textContent = text; }, 50); }
function el(tag, attrs, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) {
    if (v === null || v === undefined) continue;
    // Styles through the CSSOM: the site's Content-Security-Policy forbids style attributes.
    if (k === "class") e.className = v; else if (k === "style") e.style.cssText = v;
    else if (k.startsWith("on")) e.addEventListener(k.slice(2), v);
    else e.setAttribute(k, v);
  }
  for (const c of children) e.append(c);
  return e;
}
function client() {
  let id = localStorage.getItem("tiravo-client");
  if (!id) {
    const b = new Uint8Array(16); crypto.getRandomValues(b);
    id = Array.from(b, x => x.toString(16).padStart(2, "0")).join("");
    localStorage.setItem("tiravo-client", id);
  }
  return id;
}
async function post(path, body) {
  const r = await fetch(path, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) });
  const data = await r.json().catch(() => ({ error: "failed" }));
  return { ok: r.ok, data };
}
function errorText(data) {
  if (data.error === "seat_taken" && data.seat) return t("err_seat_taken", data.seat[0], data.seat.slice(1));
  if (data.error === "bad_field") return t("err_bad_field", t(data.field) || data.field);
  return T["err_" + data.error] ? t("err_" + data.error) : t("err");
}
function money(v) { return v.toLocaleString(de ? "de-DE" : "en-GB", { minimumFractionDigits: 2, maximumFractionDigits: 2 }); }
function dayName(iso) {
  return new Date(iso + "T12:00:00").toLocaleDateString(de ? "de-DE" : "en-GB", { weekday: "long", day: "numeric", month: "long" });
}

// ---- The programme ----
async function programme() {
  const r = await fetch("api/programme?days=7");
  const data = await r.json();
  main.replaceChildren(el("h1", {}, t("programme")));
  const days = data.days || [];
  if (!days.length) { main.append(el("p", {}, t("noShows"))); return; }
  const tabs = el("div", { class: "days", role: "group", "aria-label": t("programme") });
  const list = el("div", { id: "shows" });
  days.forEach((d, i) => {
    const b = el("button", { type: "button", "aria-pressed": i === 0 ? "true" : "false",
      onclick: () => { tabs.querySelectorAll("button").forEach(x => x.setAttribute("aria-pressed", "false")); b.setAttribute("aria-pressed", "true"); showDay(d); } }, dayName(d.date));
    tabs.append(b);
  });
  function showDay(d) {
    list.replaceChildren(el("h2", {}, dayName(d.date)));
    const byMovie = new Map();
    for (const s of d.shows) { const k = s.movie + "|" + s.hallName; if (!byMovie.has(k)) byMovie.set(k, []); byMovie.get(k).push(s); }
    for (const [k, shows] of byMovie) {
      const [movie, hall] = k.split("|");
      const ul = el("ul", { class: "times" });
      for (const s of shows) {
        const q = new URLSearchParams({ hall: s.hall, date: d.date, show: s.show });
        ul.append(el("li", {}, el("a", { href: "?" + q }, s.time)));
      }
      list.append(el("section", { class: "movie" }, el("h3", {}, movie), el("p", { class: "hall" }, hall), ul));
    }
  }
  main.append(tabs, list);
  showDay(days[0]);
}

// ---- A show ----
let show = null, etag = "", chosen = [], holding = null, timer = 0, poll = 0;
const stateWord = s => t(s === "taken" ? "sold" : s);
function seatLabel(s, cls) {
  const state = chosen.includes(s.r + s.n) ? t("selected") : stateWord(s.s);
  return `${t("row")} ${s.r}, ${t("seat")} ${s.n}, ${cls.name}, ${money(cls.fare)}, ${state}`;
}
async function loadShow(q, first) {
  const r = await fetch("api/show?" + q, { headers: etag ? { "If-None-Match": etag } : {} });
  if (r.status === 304) return;
  const data = await r.json();
  if (!r.ok) { main.replaceChildren(el("p", { role: "alert" }, errorText(data))); return; }
  etag = r.headers.get("ETag") || "";
  if (show && !first) {
    const before = new Map(show.seats.map(s => [s.r + s.n + ":" + s.c, s.s]));
    const gone = data.seats.filter(s => before.get(s.r + s.n + ":" + s.c) === "free" && s.s !== "free");
    if (gone.length && !holding) {
      say(gone.slice(0, 3).map(s => t("justTaken", s.r, s.n)).join(". "));
      chosen = chosen.filter(c => !gone.some(s => s.r + s.n === c));
    }
  }
  show = data;
  renderShow(q);
}
function renderShow(q) {
  const classes = new Map(show.classes.map(c => [c.id, c]));
  const when = `${dayName(show.date)}, ${show.time}`;
  const head = el("div", {}, el("h1", {}, show.movie), el("p", {}, `${when} · ${show.hallName}`));
  const fares = el("table", { class: "fares" }, el("caption", {}, t("fares")));
  for (const c of show.classes) {
    const free = show.seats.filter(s => s.c === c.id && s.s === "free").length;
    fares.append(el("tr", {}, el("th", { scope: "row" }, el("span", { class: "swatch", style: `background:${c.color}` }), " " + c.name),
      el("td", {}, money(c.fare)), el("td", {}, t("freeLeft", free))));
  }
  // The equivalent of the map: how many and which class.
  const count = el("input", { id: "count", type: "number", min: "1", max: "10", value: "2", inputmode: "numeric" });
  const pick = el("select", { id: "class" });
  for (const c of show.classes) pick.append(el("option", { value: c.id }, c.name));
  const finder = el("form", { class: "finder", onsubmit: e => { e.preventDefault(); placeHold(q, { count: Number(count.value), class: Number(pick.value) }); } },
    el("label", { for: "count" }, t("howMany")), count, el("label", { for: "class" }, t("cls")), pick,
    el("button", { type: "submit" }, t("find")));
  // The map: one focusable cell at a time, arrows move.
  const grid = el("table", { role: "grid", "aria-label": t("seats"), class: "map" });
  const rows = new Map();
  for (const s of show.seats) { if (!rows.has(s.y)) rows.set(s.y, []); rows.get(s.y).push(s); }
  const maxX = Math.max(...show.seats.map(s => s.x));
  let firstButton = null;
  for (const [y, seats] of [...rows].sort((a, b) => a[0] - b[0])) {
    const tr = el("tr", {}, el("th", { scope: "row", role: "rowheader" }, `${t("row")} ${seats[0].r}`));
    const byX = new Map(seats.map(s => [s.x, s]));
    for (let x = 0; x <= maxX; x++) {
      const s = byX.get(x);
      if (!s) { tr.append(el("td", { role: "gridcell", class: "gap" })); continue; }
      const c = classes.get(s.c);
      const mine = chosen.includes(s.r + s.n);
      const b = el("button", { type: "button", tabindex: "-1", class: `seat ${s.s}${mine ? " mine" : ""}`,
        style: `--cls:${c.color}`, "aria-label": seatLabel(s, c), "data-seat": s.r + s.n, "data-class": s.c,
        "aria-pressed": mine ? "true" : "false", onclick: () => toggle(s, q) }, s.s === "free" ? String(s.n) : (s.s === "held" ? "–" : "×"));
      if (s.s !== "free") b.setAttribute("aria-disabled", "true");
      if (!firstButton) firstButton = b;
      tr.append(el("td", { role: "gridcell" }, b));
    }
    grid.append(tr);
  }
  if (firstButton) firstButton.tabIndex = 0;
  grid.addEventListener("keydown", moveFocus);
  const holdButton = el("button", { type: "button", id: "holdSeats", disabled: chosen.length ? null : "",
    onclick: () => placeHold(q, { seats: chosen, class: chosenClass }) }, t("hold"));
  if (!chosen.length) holdButton.disabled = true;
  const screenLine = el("div", { class: "screen", "aria-hidden": "true" }, t("screen"));
  main.replaceChildren(head, fares, finder, el("div", { class: "mapwrap", role: "region", "aria-label": t("seats"), tabindex: "-1" }, screenLine, grid), holdButton,
    el("div", { id: "msg", role: "alert" }));
}
let chosenClass = 0;
function toggle(s, q) {
  if (s.s !== "free") { say(`${t("row")} ${s.r}, ${t("seat")} ${s.n}: ${stateWord(s.s)}`); return; }
  const key = s.r + s.n;
  if (chosenClass !== s.c) { chosen = []; chosenClass = s.c; }
  chosen = chosen.includes(key) ? chosen.filter(k => k !== key) : chosen.concat(chosen.length < 10 ? [key] : []);
  renderShow(q);
  const b = main.querySelector(`[data-seat="${key}"][data-class="${s.c}"]`);
  if (b) { main.querySelectorAll(".seat").forEach(x => { x.tabIndex = -1; }); b.tabIndex = 0; b.focus(); }
}
function moveFocus(e) {
  const b = e.target.closest("button"); if (!b) return;
  const td = b.parentElement, tr = td.parentElement;
  const col = Array.prototype.indexOf.call(tr.children, td);
  const rows = Array.from(tr.parentElement.children);
  let r = rows.indexOf(tr), c = col;
  const step = { ArrowLeft: [0, -1], ArrowRight: [0, 1], ArrowUp: [-1, 0], ArrowDown: [1, 0] }[e.key];
  if (!step && e.key !== "Home" && e.key !== "End") return;
  e.preventDefault();
  const find = (rr, cc, dr, dc) => {
    while (rr >= 0 && rr < rows.length && cc > 0 && cc < rows[rr].children.length) {
      const x = rows[rr].children[cc].querySelector("button"); if (x) return x; rr += dr; cc += dc;
      if (dr && (rr < 0 || rr >= rows.length)) return null;
    }
    return null;
  };
  let next = null;
  if (e.key === "Home") next = find(r, 1, 0, 1);
  else if (e.key === "End") next = find(r, tr.children.length - 1, 0, -1);
  else next = find(r + step[0], c + step[1], step[0], step[1]);
  if (next) { b.tabIndex = -1; next.tabIndex = 0; next.focus(); }
}
async function placeHold(q, what) {
  const p = new URLSearchParams(q);
  const body = { client: client(), hall: Number(p.get("hall")), date: p.get("date"), show: p.get("show"), class: what.class };
  if (what.seats) body.seats = what.seats; else body.count = what.count;
  const r = await post("api/hold", body);
  if (!r.ok) {
    document.getElementById("msg").textContent = errorText(r.data);
    etag = ""; await loadShow(q, false);
    const m = document.getElementById("msg"); if (m) m.textContent = errorText(r.data);
    return;
  }
  holding = { ...r.data, q, cls: show.classes.find(c => c.id === what.class) };
  clearInterval(poll);
  renderHold();
}
function renderHold() {
  const h = holding;
  const until = new Date(h.until);
  const left = el("p", { id: "left" });
  const bar = el("section", { class: "holdbar", "aria-labelledby": "heldTitle" },
    el("h2", { id: "heldTitle" }, t("heldUntil", h.until.slice(11, 16))),
    el("p", {}, `${h.cls.name}: ${h.seats.map(s => `${t("row")} ${s[0]} ${t("seat")} ${s.slice(1)}`).join(", ")}`),
    el("p", {}, `${t("total")}: ${money(h.total)}`), left,
    el("button", { type: "button", id: "extend", onclick: extend, disabled: h.extensions > 0 ? null : "" }, t("more")),
    el("button", { type: "button", id: "release", onclick: release }, t("release")));
  if (!(h.extensions > 0)) bar.querySelector("#extend").disabled = true;
  const form = el("form", { class: "reserve", onsubmit: reserve },
    el("label", { for: "name" }, t("name")), el("input", { id: "name", autocomplete: "name", maxlength: "60", required: "" }),
    el("label", { for: "phone" }, t("phone")), el("input", { id: "phone", type: "tel", autocomplete: "tel", maxlength: "20", required: "" }),
    el("label", { for: "email" }, t("email")), el("input", { id: "email", type: "email", autocomplete: "email", maxlength: "254" }),
    el("p", { class: "small" }, t("privacy")),
    el("button", { type: "submit", id: "reserve" }, t("reserve")), el("p", { id: "msg", role: "alert" }));
  main.replaceChildren(bar, form);
  document.getElementById("name").focus();
  let warned2 = false, warned30 = false;
  clearInterval(timer);
  const tick = () => {
    const s = Math.max(0, Math.round((until - Date.now()) / 1000));
    left.textContent = t("timeLeft", `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`);
    if (s <= 120 && !warned2) { warned2 = true; say(t("warn2")); }
    if (s <= 30 && !warned30) { warned30 = true; say(t("warn30")); }
    if (s === 0) { clearInterval(timer); main.replaceChildren(el("p", { role: "alert" }, t("expired"))); }
  };
  tick(); timer = setInterval(tick, 1000);
}
async function extend() {
  const r = await post("api/extend", { token: holding.token });
  if (!r.ok) { document.getElementById("msg").textContent = errorText(r.data); return; }
  holding.until = r.data.until; holding.extensions -= 1; renderHold();
}
async function release() {
  await post("api/release", { token: holding.token });
  clearInterval(timer); const q = holding.q; holding = null; chosen = []; etag = "";
  startShow(q);
}
async function reserve(e) {
  e.preventDefault();
  const r = await post("api/reserve", { token: holding.token, name: document.getElementById("name").value,
    phone: document.getElementById("phone").value, email: document.getElementById("email").value });
  if (!r.ok) { document.getElementById("msg").textContent = errorText(r.data); return; }
  clearInterval(timer);
  const link = location.origin + location.pathname + "?" + new URLSearchParams({ cancel: r.data.code, secret: r.data.secret });
  main.replaceChildren(el("section", { class: "done" },
    el("h1", {}, t("code")), el("p", { class: "code", id: "code" }, r.data.code),
    el("img", { class: "qr", src: "api/qr?code=" + encodeURIComponent(r.data.code), alt: t("qr", r.data.code), width: "160", height: "160" }),
    el("p", {}, t("collect", show.collectBy)),
    el("p", {}, `${show.movie}, ${dayName(show.date)}, ${show.time} · ${holding.seats.join(", ")}`),
    el("p", {}, el("a", { href: link }, t("cancelLink")))));
  holding = null;
}
function startShow(q) {
  etag = ""; show = null; loadShow(q, true);
  clearInterval(poll);
  poll = setInterval(() => { if (!document.hidden && !holding) loadShow(q, false); }, 1000);
}

// ---- The cancel link ----
function cancelPage(p) {
  main.replaceChildren(el("h1", {}, t("cancelLink")), el("p", { class: "code" }, p.get("cancel")),
    el("button", { type: "button", id: "cancel", onclick: async () => {
      const r = await post("api/cancel", { code: p.get("cancel"), secret: p.get("secret") });
      main.append(el("p", { role: "alert" }, r.ok ? t("cancelled") : errorText(r.data)));
    } }, t("cancelLink")));
}

const params = new URLSearchParams(location.search);
if (params.get("cancel")) cancelPage(params);
else if (params.get("hall")) startShow(params.toString());
else programme();
