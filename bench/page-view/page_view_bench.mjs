// The page view in the real application under Xvfb, driven through the
// page's test stage ("#view-harness"):
//  - open to page 1 drawn, beside the backend's render + transport of that
//    page alone (the page's own share should stay within 30 ms);
//  - a jump to the last page of a 117-page document: time until it is drawn,
//    and renders started for pages that were never mounted (target: none);
//  - continuous scrolling of the 100-page sample at fit-width and at 0.25:
//    long frames, and time until the visible pages are drawn after the stop;
//  - thumbnails of a 1,000-page document: time to the first visible ones, and
//    the web process's memory after scrolling the whole column.
// Figures taken on a loaded machine vary widely; compare runs on a quiet one.
// The PDF.js peer of the plan is not measured here yet.
//   node page_view_bench.mjs [--quick]
import { spawnSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Desktop, FIXTURES } from "../../tests/e2e/harness.mjs";

const quick = process.argv.includes("--quick");
const PAGE_TARGET_MS = 30;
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

// Resident memory of the web processes below `root` (kB), read from /proc.
function webProcessMemory() {
  let total = 0;
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = readFileSync(`/proc/${entry}/status`, "utf8");
      if (!/^Name:\s+WebKitWebProces/m.test(status)) continue;
      const environ = readFileSync(`/proc/${entry}/environ`, "utf8");
      if (!environ.includes(`DISPLAY=${process.env.BENCH_DISPLAY}`)) continue;
      total += Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0);
    } catch {
      // a process that ended or is not ours
    }
  }
  return total;
}

// In the page: the fetch requests of render commands, by page index.
const COUNT_RENDERS = `
  window.__renders = [];
  if (!window.__plainFetch) {
    window.__plainFetch = window.fetch;
    window.fetch = (url, init) => {
      if (/render_(page|region)/.test(String(url))) {
        try { window.__renders.push(JSON.parse(init.body).index); } catch {}
      }
      return window.__plainFetch(url, init);
    };
  }
  return 1;`;

// Page code that polls every 4 ms until `condition` (statements
// returning a truth) holds; it yields the time since \`since\` (a page
// expression), or -1 after \`limit\` ms. Inlined: the page's security policy
// refuses code made from strings.
const waitUntil = (since, condition, limit = 20000) => `await (async () => {
    for (;;) {
      if ((() => { ${condition} })()) return performance.now() - (${since});
      if (performance.now() - (${since}) > ${limit}) return -1;
      await new Promise((done) => setTimeout(done, 4));
    }
  })()`;

const desktop = await Desktop.start();
process.env.BENCH_DISPLAY = desktop.env.DISPLAY;
let session;
try {
  const driver = await desktop.driver();
  session = await driver.session([]);
  await session.execute(`location.hash = "#view-harness"; location.reload(); return 1;`);
  await session.waitFor("return !!window.__TAVORIN_VIEW_HARNESS__");
  const page = (body, ...args) => session.run(body, ...args);
  await page(COUNT_RENDERS);
  // The view alone: the side column's thumbnails would share the backend and the frames.
  await page(`window.__TAVORIN_VIEW_HARNESS__.set({ sidebarShown: false }); return 1;`);
  console.log(`page view${quick ? " (quick)" : ""}`);

  // 1. Open to page 1 drawn, beside the same render asked for alone right
  // after (render + transport, through the page's own invoke); the difference
  // is the page's share.
  const opens = [];
  for (let i = 0; i < (quick ? 1 : 5); i++) {
    opens.push(
      await page(`
        const H = window.__TAVORIN_VIEW_HARNESS__;
        const started = performance.now();
        const info = await H.open(arguments[0]);
        const opened = performance.now() - started;
        const drawn = ${waitUntil("started", `return !!document.querySelector('.page-cell[data-page="1"] .page-paper:not(.busy)')`)};
        await new Promise((done) => setTimeout(done, 500));
        const width = document.querySelector(".page-cell[data-page='1'] .page-base").width;
        const alone = [];
        for (let k = 0; k < 3; k++) {
          const again = performance.now();
          await window.__TAVORIN__.invoke("render_page", { docId: [...H.state().plan][0].source, index: 0, width });
          alone.push(performance.now() - again);
        }
        alone.sort((a, b) => a - b);
        return { opened, drawn, render: alone[1], width, pages: info.pageCount };`, FOUR_PAGES),
    );
  }
  if (opens[0].thrown !== undefined) throw new Error(`open: ${JSON.stringify(opens[0].thrown)}`);
  const drawn = median(opens.map((o) => o.drawn));
  const opened = median(opens.map((o) => o.opened));
  const render = median(opens.map((o) => o.render));
  const share = drawn - opened - render;
  console.log(`  open to page 1 drawn (${opens[0].width} px)   ${ms(drawn)}   of which open_document ${ms(opened)}`);
  console.log(`  render + transport of that page alone ${ms(render)}`);
  console.log(`  the page's own share                  ${ms(share)}   target <= ${PAGE_TARGET_MS} ms: ${share <= PAGE_TARGET_MS ? "met" : "MISSED"}`);

  // 2. Jump to the last page of a 117-page document.
  const long = document(desktop.home, quick ? 21 : 117);
  await page(`await window.__TAVORIN_VIEW_HARNESS__.open(arguments[0]); return 1;`, long);
  await page(`const t0 = performance.now(); return ${waitUntil("t0", `return !!document.querySelector(".page-paper:not(.busy)")`)};`);
  await page(COUNT_RENDERS);
  const jump = await page(`
    const H = window.__TAVORIN_VIEW_HARNESS__;
    const last = [...H.state().plan].length;
    const mounted = new Set([...document.querySelectorAll(".page-cell")].map((c) => Number(c.dataset.page) - 1));
    const watch = new MutationObserver(() => document.querySelectorAll(".page-cell").forEach((c) => mounted.add(Number(c.dataset.page) - 1)));
    watch.observe(document.querySelector(".page-scroll"), { childList: true, subtree: true });
    const started = performance.now();
    H.set({ current: last - 1 });
    const time = ${waitUntil("started", `return !!document.querySelector('.page-cell[data-page="' + last + '"] .page-paper:not(.busy)')`)};
    await new Promise((done) => setTimeout(done, 300));
    watch.disconnect();
    const renders = window.__renders;
    return { time, last, renders: renders.length, neverMounted: renders.filter((i) => !mounted.has(i)).length };`);
  console.log(`  jump to page ${jump.last}: drawn after         ${ms(jump.time)}`);
  console.log(`  renders started ${jump.renders}, for pages never mounted ${jump.neverMounted}   target 0: ${jump.neverMounted === 0 ? "met" : "MISSED"}`);

  // 3. Continuous scrolling of the sample.
  await page(`await window.__TAVORIN_VIEW_HARNESS__.openSample(); return 1;`);
  for (const zoom of ["fit-width", 0.25]) {
    const scroll = await page(`
      const H = window.__TAVORIN_VIEW_HARNESS__;
      H.set({ zoom: arguments[0], current: 0 });
      await new Promise((done) => setTimeout(done, 500));
      const view = document.querySelector(".page-scroll");
      view.scrollTop = 0;
      const frames = [];
      let last = performance.now();
      for (let i = 0; i < arguments[1]; i++) {
        await new Promise((done) => requestAnimationFrame(done));
        const now = performance.now();
        frames.push(now - last);
        last = now;
        view.scrollTop += 40;
      }
      const stopped = performance.now();
      const sharp = ${waitUntil("stopped", `const v = document.querySelector(".page-scroll").getBoundingClientRect();
        return [...document.querySelectorAll(".page-paper")]
          .filter((p) => { const r = p.getBoundingClientRect(); return r.bottom > v.top && r.top < v.bottom; })
          .every((p) => !p.classList.contains("busy"));`)};
      return { long: frames.filter((f) => f > 50).length, frames: frames.length, worst: Math.max(...frames), sharp };`, zoom, quick ? 30 : 240);
    console.log(`  scrolling at ${String(zoom).padEnd(9)}: ${scroll.long} of ${scroll.frames} frames over 50 ms (worst ${scroll.worst.toFixed(0)} ms); drawn ${ms(scroll.sharp)} after the stop`);
  }

  // 4. Thumbnails of a 1,000-page document.
  const thousand = document(desktop.home, quick ? 100 : 1000);
  await page(`window.__TAVORIN_VIEW_HARNESS__.set({ zoom: "fit-width", sidebarShown: true }); return 1;`);
  const thumbs = await page(`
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
  const memory = webProcessMemory();
  console.log(`  ${quick ? 100 : 1000}-page column: first thumbnails after ${ms(thumbs.first)}; scrolled through in ${ms(thumbs.through)}`);
  console.log(`  web process memory after the whole column ${(memory / 1024).toFixed(0).padStart(6)} MB (picture budgets: 8 M + 32 M pixels, 320 thumbnails)`);
  console.log("  peer (PDF.js in a plain web view): not measured yet");
} finally {
  await session?.close();
  await desktop.stop();
}
