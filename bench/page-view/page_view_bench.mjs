// The page view in the real application under Xvfb, beside the backend's own
// time and beside a peer in the same web engine, in one run:
//  - launch with a PDF to page 1 drawn; open to page 1 drawn beside the
//    backend's render + transport of that page alone (the page's own share
//    should stay within 30 ms);
//  - a jump to the last page of a 117-page document: time until it is drawn,
//    renders started for pages never mounted and never on screen (target: none);
//  - continuous scrolling of the 100-page sample at fit-width and at 0.25:
//    dropped frames, frames over 50 ms, time until what is on screen is drawn;
//  - thumbnails of a 1,000-page document: time to the first visible ones, the
//    web process's memory after scrolling the whole column;
//  - the peer, PDF.js in Debian's MiniBrowser: the 117-page document's first
//    page at our width and all its thumbnails at 120 px, beside ours.
// Timed figures are medians of several rounds (ours and the peer's taken in
// turn) with the best round beside them: the machine is shared, so the load
// average is printed too and the best round is the least disturbed one.
//   node page_view_bench.mjs [--quick]
import { spawnSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { Desktop, FIXTURES } from "../../tests/e2e/harness.mjs";
import { BLANK_VIEW, COUNT_RENDERS, drawn, SCROLL, waitUntil, WATCH_PAGES } from "./in_page.mjs";
import { peerMissing, startPeer } from "./peer_browser.mjs";

const quick = process.argv.includes("--quick");
const ROUNDS = quick ? 1 : 5;
const PAGE_TARGET_MS = 30;
const FIRST_PAGE_RATIO = 0.3;
const THUMBS_RATIO = 0.15;
const FOUR_PAGES = join(FIXTURES, "pdflatex-4-pages.pdf");
const ms = (value) => `${value.toFixed(1).padStart(8)} ms`;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const spread = (values) => `${ms(median(values))} (best ${Math.min(...values).toFixed(1)})`;
const verdict = (ok) => (ok ? "met" : "MISSED");
const load = () => loadavg().map((n) => n.toFixed(1)).join(" ");

// A document of `pages` pages made of the 4-page fixture, written by qpdf.
function document(home, pages) {
  const path = join(home, `pages-${pages}.pdf`);
  const ranges = [];
  for (let left = pages; left > 0; left -= 4) ranges.push(FOUR_PAGES, left >= 4 ? "1-4" : `1-${left}`);
  const made = spawnSync("qpdf", ["--empty", "--pages", ...ranges, "--", path]);
  if (made.status !== 0) throw new Error(`qpdf: ${made.stderr}`);
  return path;
}

// Resident memory of our application's web processes on our display (kB),
// read from /proc; the peer's MiniBrowser has web processes of its own.
function webProcessMemory(display) {
  let total = 0;
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = readFileSync(`/proc/${entry}/status`, "utf8");
      if (!/^Name:\s+WebKitWebProces/m.test(status)) continue;
      const parent = /^PPid:\s+(\d+)/m.exec(status)?.[1];
      if (readFileSync(`/proc/${parent}/comm`, "utf8").trim() !== "tavorin") continue;
      const environ = readFileSync(`/proc/${entry}/environ`, "utf8");
      if (!environ.split("\0").includes(`DISPLAY=${display}`)) continue;
      total += Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0);
    } catch {
      // a process that ended or is not ours
    }
  }
  return total;
}

const desktop = await Desktop.start();
const display = desktop.env.DISPLAY;
const missing = peerMissing();
const long = document(desktop.home, quick ? 21 : 117);
let session;
let peer;
try {
  console.log(`page view${quick ? " (quick)" : ""}; load average ${load()}`);
  const driver = await desktop.driver();

  // 1. Launch with a PDF to page 1 drawn (wall clock from the session's request).
  const launches = [];
  for (let i = 0; i < (quick ? 1 : 3); i++) {
    const started = Date.now();
    const launched = await driver.session([FOUR_PAGES]);
    const at = await launched.run(`const t0 = performance.now(); const t = ${waitUntil("t0", drawn(1), 25000)}; return t < 0 ? -1 : Date.now();`);
    await launched.close();
    if (at < 0) throw new Error("launch: page 1 was never drawn");
    launches.push(at - started);
  }
  console.log(`  launch with a PDF to page 1 drawn      ${spread(launches)}`);

  session = await driver.session([]);
  await session.execute(`location.hash = "#view-harness"; location.reload(); return 1;`);
  await session.waitFor("return !!window.__TAVORIN_VIEW_HARNESS__");
  // Runs an async function body in the page to its end: started, then polled,
  // since one WebDriver call gives up after 30 s and a loaded machine is slow.
  const page = async (body, ...args) => {
    await session.execute(
      `window.__answer = null;
      (async () => { ${body} })().then((value) => (window.__answer = { value }), (thrown) => (window.__answer = { thrown: String(thrown) }));
      return 1;`,
      ...args,
    );
    const answer = await session.waitFor("return window.__answer;", 600_000);
    if ("thrown" in answer) throw new Error(`in the page: ${answer.thrown}`);
    return answer.value;
  };
  // The view alone: the side column's thumbnails would share the backend and the frames.
  await page(`window.__TAVORIN_VIEW_HARNESS__.set({ sidebarShown: false }); return 1;`);
  if (!missing) peer = await startPeer(desktop, [long]);

  // 2. Open to page 1 drawn, beside the backend's own work for the same:
  // open_document and the first render_page of the fresh document at the
  // same width, asked for alone through the page's invoke (render +
  // transport); the difference is the page's share. One round first to warm
  // up, not counted. The peer draws the long document's first page at the
  // same width in turn.
  const OPEN = `
    const H = window.__TAVORIN_VIEW_HARNESS__;
    // An empty view first, so the last document's page 1 is not taken for the new one's.
    H.set({ plan: [], current: 0 });
    const cleared = performance.now();
    ${waitUntil("cleared", `return !document.querySelector(".page-cell")`)};
    const started = performance.now();
    const info = await H.open(arguments[0]);
    const opened = performance.now() - started;
    const drawnAfter = ${waitUntil("started", drawn(1))};
    await new Promise((done) => setTimeout(done, 300));
    const width = document.querySelector(".page-cell[data-page='1'] .page-base").width;
    const invoke = window.__TAVORIN__.invoke;
    const again = performance.now();
    const fresh = await invoke("open_document", { path: arguments[0], password: null });
    const rawOpen = performance.now() - again;
    const rendering = performance.now();
    await invoke("render_page", { docId: fresh.docId, index: 0, width });
    const render = performance.now() - rendering;
    await invoke("close_document", { docId: fresh.docId });
    return { opened, drawn: drawnAfter, rawOpen, render, width, pages: info.pageCount };`;
  await page(OPEN, FOUR_PAGES);
  const opens = [];
  const longOpens = [];
  const peerFirst = [];
  for (let i = 0; i < ROUNDS; i++) {
    opens.push(await page(OPEN, FOUR_PAGES));
    longOpens.push(await page(OPEN, long));
    if (peer) peerFirst.push(await peer.call("firstPage", [peer.url(long), longOpens.at(-1).width]));
  }
  const share = opens.map((o) => o.drawn - o.rawOpen - o.render);
  console.log(`  open to page 1 drawn (${opens[0].width} px)      ${spread(opens.map((o) => o.drawn))}`);
  console.log(`    the backend alone: open_document     ${spread(opens.map((o) => o.rawOpen))}`);
  console.log(`      and the first render + transport   ${spread(opens.map((o) => o.render))}`);
  console.log(`    the page's own share                 ${ms(median(share))}   target <= ${PAGE_TARGET_MS} ms: ${verdict(median(share) <= PAGE_TARGET_MS)}`);

  // 3. Jump to the last page of the long document.
  await page(`window.__TAVORIN_VIEW_HARNESS__.set({ plan: [] }); await new Promise((done) => setTimeout(done, 100));
    await window.__TAVORIN_VIEW_HARNESS__.open(arguments[0]); const t0 = performance.now(); return ${waitUntil("t0", drawn(1))};`, long);
  await page(COUNT_RENDERS);
  await page(WATCH_PAGES);
  const jump = await page(`
    const H = window.__TAVORIN_VIEW_HARNESS__;
    const last = [...H.state().plan].length;
    const started = performance.now();
    H.set({ current: last - 1 });
    const time = ${waitUntil("started", drawn("last"))};
    await new Promise((done) => setTimeout(done, 300));
    window.__seen.stop();
    const { mounted, shown } = window.__seen;
    const renders = window.__renders;
    return { time, last, renders: renders.length,
      neverMounted: renders.filter((i) => !mounted.has(i)).length,
      neverShown: renders.filter((i) => !shown.has(i)).length };`);
  console.log(`  jump to page ${jump.last}: drawn after         ${ms(jump.time)}`);
  console.log(`    renders started ${jump.renders}: for pages never mounted ${jump.neverMounted}, never on screen ${jump.neverShown}   target 0: ${verdict(jump.neverMounted === 0)}`);

  // 4. Continuous scrolling of the sample.
  await page(`await window.__TAVORIN_VIEW_HARNESS__.openSample(); return 1;`);
  // The floors: the same frames with the view standing still, and scrolling
  // a blank view of the window's size (what the loaded machine drops by itself).
  await page(`await new Promise((done) => setTimeout(done, 1000)); return 1;`);
  const idle = await page(SCROLL(quick ? 30 : 240, 0));
  console.log(`  floor, standing still                 ${idle.dropped} of ${idle.frames} frames dropped, ${idle.long} over 50 ms (worst ${idle.worst.toFixed(0)} ms)`);
  await page(BLANK_VIEW(true));
  const blank = await page(SCROLL(quick ? 30 : 240, 40, ".bench-blank"));
  await page(BLANK_VIEW(false));
  console.log(`  floor, scrolling a blank view         ${blank.dropped} of ${blank.frames} frames dropped, ${blank.long} over 50 ms (worst ${blank.worst.toFixed(0)} ms)`);
  for (const zoom of ["fit-width", 0.25]) {
    await page(`window.__TAVORIN_VIEW_HARNESS__.set({ zoom: arguments[0], current: 0 }); return 1;`, zoom);
    await page(`await new Promise((done) => setTimeout(done, 500)); document.querySelector(".page-scroll").scrollTop = 0;
      const t0 = performance.now(); return ${waitUntil("t0", drawn(1))};`);
    const runs = [];
    for (let i = 0; i < (quick ? 1 : 3); i++) {
      await page(`document.querySelector(".page-scroll").scrollTop = 0; return 1;`);
      runs.push(await page(SCROLL(quick ? 30 : 240, 40)));
    }
    const r = runs[runs.length >> 1];
    const frames = runs.reduce((sum, run) => sum + run.frames, 0);
    const dropped = runs.reduce((sum, run) => sum + run.dropped, 0);
    const longFrames = runs.reduce((sum, run) => sum + run.long, 0);
    console.log(`  scrolling at ${String(zoom).padEnd(9)}: ${dropped} of ${frames} frames dropped, ${longFrames} over 50 ms (worst ${Math.max(...runs.map((x) => x.worst)).toFixed(0)} ms); on-screen pages drawn ${spread(runs.map((x) => x.sharp))} after the stop`);
    if (r.sharp < 0) console.log("    (the pages on screen were not all drawn within 30 s)");
  }

  // 5. All thumbnails of the long document at 120 px, beside the peer's.
  const thumbs = [];
  const peerThumbs = [];
  for (let i = 0; i < (quick ? 1 : 3); i++) {
    await page(`window.__TAVORIN_VIEW_HARNESS__.set({ plan: [] }); await new Promise((done) => setTimeout(done, 100));
      await window.__TAVORIN_VIEW_HARNESS__.open(arguments[0]); const t0 = performance.now(); return ${waitUntil("t0", drawn(1))};`, long);
    await page(`window.__thumbs = null; window.__TAVORIN_VIEW_HARNESS__.thumbnails(120).then((t) => (window.__thumbs = t)); return 1;`);
    thumbs.push(await session.waitFor(`return window.__thumbs;`, 600_000));
    if (peer) peerThumbs.push((await peer.call("thumbnails", [peer.url(long), 120])).all);
  }
  console.log(`  ${quick ? 21 : 117} thumbnails at 120 px               ${spread(thumbs)}`);

  // 6. The peer, side by side.
  if (peer) {
    const ours = median(longOpens.map((o) => o.drawn));
    const theirs = median(peerFirst.map((p) => p.drawn));
    const firstRatio = ours / theirs;
    const thumbsRatio = median(thumbs) / median(peerThumbs);
    console.log(`  peer PDF.js in MiniBrowser, the ${quick ? 21 : 117}-page document:`);
    console.log(`    first page at ${longOpens[0].width} px: ours ${spread(longOpens.map((o) => o.drawn))}, peer ${spread(peerFirst.map((p) => p.drawn))}`);
    console.log(`      ratio ${firstRatio.toFixed(2)}   target <= ${FIRST_PAGE_RATIO}: ${verdict(firstRatio <= FIRST_PAGE_RATIO)}`);
    console.log(`    all thumbnails at 120 px: ours ${spread(thumbs)}, peer ${spread(peerThumbs)}`);
    console.log(`      ratio ${thumbsRatio.toFixed(2)}   target <= ${THUMBS_RATIO}: ${verdict(thumbsRatio <= THUMBS_RATIO)}`);
    await peer.close();
    peer = null;
  } else {
    console.log(`  peer PDF.js: not measured (${missing})`);
  }

  // 7. Thumbnails of a 1,000-page document in the side column.
  const thousand = document(desktop.home, quick ? 100 : 1000);
  await page(`window.__TAVORIN_VIEW_HARNESS__.set({ zoom: "fit-width", sidebarShown: true }); return 1;`);
  const before = webProcessMemory(display);
  const column = await page(`
    const H = window.__TAVORIN_VIEW_HARNESS__;
    const started = performance.now();
    await H.open(arguments[0]);
    const first = ${waitUntil("started", `return document.querySelectorAll(".thumb .thumb-sheet:not(.pending)").length >= 3`, 30000)};
    const list = document.querySelector(".thumb-list");
    const scrolledAt = performance.now();
    while (list.scrollTop + list.clientHeight < list.scrollHeight - 1) {
      list.scrollTop += list.clientHeight;
      await new Promise((done) => setTimeout(done, 40));
    }
    const settled = performance.now();
    const end = ${waitUntil("settled", `return document.querySelectorAll(".thumb .thumb-sheet.pending").length === 0`, 30000)};
    return { first, through: performance.now() - scrolledAt, end };`, thousand);
  const after = webProcessMemory(display);
  // Page pictures: 8 M + 32 M pixels; thumbnails: 320 at most, about 160 x 226 each.
  const budgetMB = ((8e6 + 32e6) * 4 + 320 * 160 * 226 * 4) / 2 ** 20;
  console.log(`  ${quick ? 100 : 1000}-page column: first thumbnails after ${ms(column.first)}; scrolled through in ${ms(column.through)}`);
  console.log(`    web process memory ${(before / 1024).toFixed(0)} MB before, ${(after / 1024).toFixed(0)} MB after the whole column: grew ${((after - before) / 1024).toFixed(0)} MB, picture budgets ${budgetMB.toFixed(0)} MB: ${verdict(after - before <= budgetMB * 1024)}`);
  console.log(`  load average at the end ${load()}`);
} finally {
  await peer?.close().catch(() => undefined);
  await session?.close();
  await desktop.stop();
}
