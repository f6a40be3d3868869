// The search panel and the ink tool in the real application under Xvfb:
//  - a word searched from the panel over a 1,000-page document: time from
//    the settled query to the first hits listed, beside search_text's own
//    time for the same query through the page's invoke (target: the page
//    adds under 50 ms);
//  - a 2,000-point ink stroke fed at pointer rate: script time per move
//    event (target: under 4 ms), and the time of a move with the frames it
//    lets through, beside the same loop without a stroke.
// Figures taken on a loaded machine vary widely; compare runs on a quiet one.
//   node annotate_bench.mjs [--quick]
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { Desktop, FIXTURES } from "../../tests/e2e/harness.mjs";

const quick = process.argv.includes("--quick");
const PAGES = Number(process.env.BENCH_PAGES ?? (quick ? 100 : 1000));
const POINTS = quick ? 400 : 2000;
const SEARCH_TARGET_MS = 50;
const MOVE_TARGET_MS = 4;
const SETTLE_MS = 250; // the panel's typing pause before it searches
const FOUR_PAGES = join(FIXTURES, "pdflatex-4-pages.pdf");
const ms = (value) => `${value.toFixed(1).padStart(8)} ms`;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// A document of `pages` pages made of the 4-page fixture, written by qpdf.
function document(home, pages) {
  const path = join(home, `pages-${pages}.pdf`);
  const ranges = [];
  for (let left = pages; left > 0; left -= 4) ranges.push(FOUR_PAGES, left >= 4 ? "1-4" : `1-${left}`);
  const made = spawnSync("qpdf", ["--empty", "--pages", ...ranges, "--", path]);
  if (made.status !== 0) throw new Error(`qpdf: ${made.stderr}`);
  return path;
}

// Page code that polls every 2 ms until `condition` holds; yields the time
// since `since`, or -1 after `limit` ms (inlined: the page refuses code made from strings).
const waitUntil = (since, condition, limit = 30000) => `await (async () => {
    for (;;) {
      if ((() => { ${condition} })()) return performance.now() - (${since});
      if (performance.now() - (${since}) > ${limit}) return -1;
      await new Promise((done) => setTimeout(done, 2));
    }
  })()`;

const desktop = await Desktop.start();
let session;
try {
  const driver = await desktop.driver();
  const path = document(desktop.home, PAGES);
  session = await driver.session([path]);
  await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`, 60_000);
  const page = async (body, ...args) => {
    const out = await session.run(body, ...args);
    if (out && typeof out === "object" && "thrown" in out) throw new Error(JSON.stringify(out.thrown));
    return out;
  };
  console.log(`annotate${quick ? " (quick)" : ""}`);
  // Measured on a settled window: the visible thumbnails drawn first.
  await session.waitFor(`return document.querySelectorAll(".thumb .thumb-sheet.pending").length === 0`, 60_000).catch(() => undefined);
  await new Promise((done) => setTimeout(done, 1500));

  // 1. Search from the panel, beside the backend's own search.
  await session.command("POST", "/actions", {
    actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: "\uE009" }, { type: "keyDown", value: "f" }, { type: "keyUp", value: "f" }, { type: "keyUp", value: "\uE009" }] }],
  });
  await session.waitFor(`return document.querySelector(".search-panel input") !== null`, 5_000);
  const words = ["information", "the", "Kjift"];
  const runs = [];
  for (let i = 0; i < (quick ? 1 : 3); i++) {
    for (const word of words) {
      const shown = await page(`
          const field = document.querySelector(".search-panel input");
          const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
          set.call(field, "");
          field.dispatchEvent(new Event("input", { bubbles: true }));
          await new Promise((done) => setTimeout(done, 400));
          window.__searches = [];
          if (!window.__plainFetch) {
            window.__plainFetch = window.fetch;
            window.fetch = (url, init) => {
              const answer = window.__plainFetch(url, init);
              if (/search_text/.test(String(url))) {
                const entry = { sent: performance.now(), answered: -1 };
                window.__searches.push(entry);
                answer.then(() => { entry.answered = performance.now(); }, () => {});
              }
              return answer;
            };
          }
          let committed = -1;
          const watch = new MutationObserver(() => {
            if (committed < 0 && document.querySelector(".search-hit")) committed = performance.now();
          });
          watch.observe(document.querySelector(".search-panel"), { childList: true, subtree: true });
          const started = performance.now();
          set.call(field, arguments[0]);
          field.dispatchEvent(new Event("input", { bubbles: true }));
          const listed = ${waitUntil("started", `return document.querySelectorAll(".search-hit").length > 0`, 20000)};
          watch.disconnect();
          // A long list shows its first rows at once and the rest a frame later.
          const whole = ${waitUntil("started", `const rows = document.querySelectorAll(".search-hit").length; const named = /(\\d+)\\D*$/.exec(document.querySelector(".search-count").textContent); return named !== null && rows === Number(named[1]);`, 20000)};
          const request = window.__searches[window.__searches.length - 1];
          return { listed, count: document.querySelectorAll(".search-hit").length, sent: request ? request.sent - started : -1, inRequest: request ? request.answered - request.sent : -1, committed: committed - started, answered: request ? request.answered - started : -1, whole };`, word);
      const alone = await page(`
          const opened = await window.__TAVORIN__.invoke("open_document", { path: arguments[1], password: null });
          const docId = opened.docId;
          const own = [];
          for (let k = 0; k < 3; k++) {
            const t0 = performance.now();
            await window.__TAVORIN__.invoke("search_text", { docId, query: arguments[0], options: { matchCase: false, wholeWord: false }, limit: 300 });
            own.push(performance.now() - t0);
          }
          await window.__TAVORIN__.invoke("close_document", { docId });
          own.sort((a, b) => a - b);
          return own[1];`, word, path);
      if (shown.listed < 0) throw new Error(`no hits listed for "${word}"`);
      runs.push({ word, listed: shown.listed, count: shown.count, sent: shown.sent, inRequest: shown.inRequest, toDom: shown.committed - shown.answered, whole: shown.whole - shown.answered, own: alone });
    }
  }
  for (const word of words) {
    const mine = runs.filter((r) => r.word === word);
    const listed = median(mine.map((r) => r.listed));
    const sent = median(mine.map((r) => r.sent));
    const inRequest = median(mine.map((r) => r.inRequest));
    const own = median(mine.map((r) => r.own));
    // The page's share: from the settled query to the request, and from the answer to the hits listed.
    const added = listed - inRequest - SETTLE_MS;
    console.log(`  search "${word}" over ${PAGES} pages: ${mine[0].count} hits listed ${ms(listed - SETTLE_MS)} after the ${SETTLE_MS} ms pause`);
    console.log(`    request sent ${ms(sent - SETTLE_MS)} after the pause, answered in ${ms(inRequest)}; search_text alone on an idle backend ${ms(own)}`);
    console.log(`    hits in the page's document ${ms(median(mine.map((r) => r.toDom)))} after the answer, all ${mine[0].count} rows ${ms(median(mine.map((r) => r.whole)))} after it`);
    console.log(`    the page adds ${ms(added)}   target < ${SEARCH_TARGET_MS} ms: ${added < SEARCH_TARGET_MS ? "met" : "MISSED"}`);
  }
  await session.command("POST", "/actions", {
    actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: "\uE00C" }, { type: "keyUp", value: "\uE00C" }] }],
  });

  // 2. An ink stroke at pointer rate: one move event, then a yield to the
  // page's scheduled rendering, per point; the same loop without a stroke
  // is the floor.
  await page(`document.querySelectorAll(".modes button")[1].click(); await new Promise((d) => setTimeout(d, 300));
    [...document.querySelectorAll(".toolbar button")].find((b) => (b.title ?? "").startsWith("Рисовать —")).click();
    await new Promise((d) => setTimeout(d, 300)); return 1;`);
  const ink = await page(`
    const surface = document.querySelector('.page-cell[data-page="1"] .ink-surface');
    const box = surface.getBoundingClientRect();
    const yieldOnce = () => new Promise((done) => { const c = new MessageChannel(); c.port1.onmessage = () => done(); c.port2.postMessage(0); });
    const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
    const n = arguments[0];
    const limit = performance.now() + 20000;
    const at = (i) => ({ clientX: box.left + box.width * (0.1 + 0.8 * i / n), clientY: box.top + box.height * (0.5 + 0.2 * Math.sin(i / 25)), bubbles: true, button: 0, pointerId: 1, isPrimary: true });
    // The floor: the loop with its yields and nothing to draw.
    let t0 = performance.now();
    for (let i = 0; i < 50; i++) { window.dispatchEvent(new PointerEvent("pointermove", at(i))); await yieldOnce(); }
    const floor = (performance.now() - t0) / 50;
    surface.dispatchEvent(new PointerEvent("pointerdown", at(0)));
    const each = [];
    const listener = [];
    t0 = performance.now();
    let i = 1;
    for (; i < n && performance.now() < limit; i++) {
      const s = performance.now();
      window.dispatchEvent(new PointerEvent("pointermove", at(i)));
      listener.push(performance.now() - s);
      await yieldOnce();
      each.push(performance.now() - s);
    }
    const total = (performance.now() - t0) / (i - 1);
    const fed = i;
    await frame();
    const shownPoints = (document.querySelector(".ink-stroke.active")?.getAttribute("d") ?? "").split("L").length;
    window.dispatchEvent(new PointerEvent("pointerup", at(n - 1)));
    await frame(); await frame();
    const kept = (document.querySelector('.page-cell[data-page="1"] .ink-stroke:not(.active)')?.getAttribute("d") ?? "").split("L").length;
    each.sort((a, b) => a - b);
    const inListener = listener.reduce((a, b) => a + b, 0) / listener.length;
    const lastListener = listener.slice(-20).reduce((a, b) => a + b, 0) / Math.min(20, listener.length);
    return { inListener, lastListener, fed, floor, total, p95: each[Math.floor(each.length * 0.95)], worst: each[each.length - 1], shownPoints, kept };`, POINTS);
  const perMove = ink.inListener;
  console.log(`  ink stroke of ${POINTS} points (${ink.fed} moves fed): script per move event ${ms(perMove)} on average, ${ms(ink.lastListener)} over the last 20   target < ${MOVE_TARGET_MS} ms: ${perMove < MOVE_TARGET_MS && ink.lastListener < MOVE_TARGET_MS ? "met" : "MISSED"}`);
  console.log(`    a move with the page's frames it lets through (drawing the stroke, painting): ${ms(ink.total)} (${ms(ink.floor)} without a stroke); 95th percentile ${ms(ink.p95)}, worst ${ms(ink.worst)}`);
  console.log(`  shown at the end with ${ink.shownPoints} points; saved stroke keeps ${ink.kept} points`);
} finally {
  await session?.close();
  await desktop.stop();
}
