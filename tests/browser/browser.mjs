// The page as moviegoers use it, through nginx: by tapping on a phone, by
// the keyboard alone, and two browsers racing for one seat. Also what nginx
// stops before tiravo-web sees it.
//   node browser.mjs BASE-URL SHOTS-FOLDER
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

const [base, shots] = process.argv.slice(2);
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "ok" : "FAIL"} - ${what}`);
  if (!ok) failures++;
}

const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
const contextOf = (viewport) => browser.newContext({ viewport, ignoreHTTPSErrors: true, locale: "en-GB" });
const noSideScroll = (page) => page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);

try {
  // A show of tomorrow, on sale all day.
  const probe = await contextOf({ width: 800, height: 600 });
  const programme = await (await probe.request.get(base + "api/programme?days=2")).json();
  const day = programme.days[programme.days.length - 1];
  const show = day.shows[0];
  const showUrl = `${base}?${new URLSearchParams({ hall: show.hall, date: day.date, show: show.show })}`;

  // What nginx stops: a body over 8 KiB, a page that is not there.
  const big = await probe.request.post(base + "api/hold", { data: "x".repeat(20000), headers: { "Content-Type": "application/json" } });
  check(big.status() === 413, `a body of 20 KB stops at nginx (${big.status()})`);
  const junk = await probe.request.post(base + "api/hold", { data: "{not json", headers: { "Content-Type": "application/json" } });
  check(junk.status() === 400 && (await junk.json()).error === "not_json", "not JSON: 400 not_json");

  // 1. A phone, by taps: programme, show, "Find seats for me", hold, reserve, code.
  const phone = await contextOf({ width: 390, height: 844 });
  const p = await phone.newPage();
  await p.goto(base);
  await p.getByRole("heading", { name: "Programme" }).waitFor();
  check(await noSideScroll(p), "programme: no sideways scroll at 390 px");
  await p.screenshot({ path: `${shots}/programme.png`, fullPage: true });
  await p.getByRole("group").getByRole("button").last().click();
  await p.locator("#shows a").first().click();
  await p.getByRole("grid").waitFor();
  check(await noSideScroll(p), "show: no sideways scroll at 390 px (the map scrolls in its own region)");
  const sold = p.locator(".seat.taken").first();
  if (await sold.count())
    check(/sold$/.test(await sold.getAttribute("aria-label")) && (await sold.getAttribute("aria-disabled")) === "true",
      "a sold seat is named as sold and stays a button");
  check(/^Row [A-T], seat \d+, \w+, [\d.,]+, free$/.test(await p.locator(".seat.free").first().getAttribute("aria-label")),
    "a free seat's name: row, seat, class, fare, free");
  await p.screenshot({ path: `${shots}/show.png`, fullPage: true });
  await p.getByLabel("How many seats?").fill("2");
  await p.getByRole("button", { name: "Find seats for me" }).click();
  await p.getByRole("heading", { name: /^Held for you until \d+:\d\d$/ }).waitFor();
  check(await noSideScroll(p), "hold: no sideways scroll");
  await p.screenshot({ path: `${shots}/hold.png`, fullPage: true });
  await p.getByLabel("Name").fill("Anna Test");
  await p.getByLabel("Phone").fill("030 1234567");
  await p.getByRole("button", { name: "Reserve" }).click();
  const code = (await p.locator("#code").textContent({ timeout: 10000 })).trim();
  check(/^[0-9A-HJKMNP-TV-Z]{8}$/.test(code), `a code of eight characters (${code})`);
  check(await p.getByText(/^Collect and pay at any counter by \d+:\d\d$/).count() === 1, "collect by the release time");
  const qr = p.getByRole("img", { name: `QR code of ${code}` });
  check(await qr.evaluate((img) => img.complete && img.naturalWidth > 0), "the code's QR is shown");
  await qr.screenshot({ path: `${shots}/qr.png` });
  const scanned = execFileSync("zbarimg", ["-q", "--raw", `${shots}/qr.png`], { stdio: ["ignore", "pipe", "ignore"] }).toString().trim();
  check(scanned === code, `the QR scans as the code (${scanned})`);
  await p.screenshot({ path: `${shots}/code.png`, fullPage: true });

  // 2. The keyboard alone: to the map, along a row to a free seat, hold, reserve.
  const desk = await contextOf({ width: 1280, height: 900 });
  const k = await desk.newPage();
  await k.goto(showUrl);
  await k.getByRole("grid").waitFor();
  let onSeat = false;
  for (let i = 0; i < 30 && !onSeat; i++) {
    await k.keyboard.press("Tab");
    onSeat = await k.evaluate(() => document.activeElement.classList.contains("seat"));
  }
  check(onSeat, "Tab reaches the map");
  const row = await k.evaluate(() => document.activeElement.dataset.seat[0]);
  let free = false;
  for (let i = 0; i < 40 && !free; i++) {
    free = await k.evaluate(() => document.activeElement.classList.contains("free") && !document.activeElement.classList.contains("mine"));
    if (!free) await k.keyboard.press("ArrowRight");
  }
  check(free, "arrows move to a free seat, over taken ones");
  check(await k.evaluate(() => document.activeElement.dataset.seat[0]) === row, "ArrowRight stays in its row");
  await k.keyboard.press("Space");
  check(await k.evaluate(() => document.activeElement.getAttribute("aria-pressed")) === "true", "Space selects the seat");
  let onHold = false;
  for (let i = 0; i < 5 && !onHold; i++) {
    await k.keyboard.press("Tab");
    onHold = await k.evaluate(() => document.activeElement.id === "holdSeats");
  }
  check(onHold, "Tab goes on from the map to Hold these seats");
  await k.keyboard.press("Enter");
  await k.getByRole("heading", { name: /^Held for you/ }).waitFor();
  await k.keyboard.type("Keys Only");
  await k.keyboard.press("Tab");
  await k.keyboard.type("040 7654321");
  await k.keyboard.press("Enter");
  const keyCode = (await k.locator("#code").textContent({ timeout: 10000 })).trim();
  check(/^[0-9A-HJKMNP-TV-Z]{8}$/.test(keyCode), `the keyboard run's code (${keyCode})`);

  // 3. Two browsers race for one seat: one holds it, the other is told.
  const map = await (await probe.request.get(`${base}api/show?${new URLSearchParams({ hall: show.hall, date: day.date, show: show.show })}`)).json();
  const seat = map.seats.find((s) => s.s === "free");
  const racers = await Promise.all([contextOf({ width: 1280, height: 900 }), contextOf({ width: 1280, height: 900 })]);
  const pages = await Promise.all(racers.map((c) => c.newPage()));
  for (const page of pages) {
    await page.goto(showUrl);
    await page.locator(`[data-seat="${seat.r}${seat.n}"][data-class="${seat.c}"]`).click();
  }
  await Promise.all(pages.map((page) => page.locator("#holdSeats").click()));
  const outcomes = await Promise.all(pages.map(async (page) => {
    await page.waitForFunction(() => document.querySelector(".holdbar") || (document.querySelector("#msg") && document.querySelector("#msg").textContent), null, { timeout: 10000 });
    return (await page.locator(".holdbar").count()) ? "held" : await page.locator("#msg").textContent();
  }));
  check(outcomes.filter((o) => o === "held").length === 1, `exactly one browser holds the seat (${outcomes.join(" / ")})`);
  check(outcomes.some((o) => o === `Row ${seat.r} seat ${seat.n} was just taken`), "the other is told which seat was just taken");
  await pages[outcomes[0] === "held" ? 1 : 0].screenshot({ path: `${shots}/race-loser.png` });

  // German by the browser's language.
  const german = await browser.newContext({ viewport: { width: 390, height: 844 }, ignoreHTTPSErrors: true, locale: "de-DE" });
  const g = await german.newPage();
  await g.goto(base);
  await g.getByRole("heading", { name: "Programm" }).waitFor();
  check(true, "German by the browser's language");
} catch (e) {
  console.log(`FAIL - ${e.message}`);
  failures++;
} finally {
  await browser.close();
}
process.exit(failures ? 1 : 0);
