// The page view in the real application under Xvfb, on real documents
// (Debian's gnuplot manual, 311 pages, and a 2,000-page document joined from
// the Debian manuals), beside PDF.js as its own viewer runs in the same web
// engine, in one run:
//  - open_document of the long document beside the engine's own floor (the
//    file loaded and every page's size read);
//  - a cold start to page 1 painted: ours launched with the document (the
//    side column shown, as it starts for a user), the peer's browser started
//    with the document in its address; beside the floor both stand on, a
//    new browser of the same web engine painting an empty page;
//  - a warm open to page 1 painted: the document handed to the running
//    application by a second launch (timed from the hand-over reaching the
//    page), the peer's running viewer opening it with its worker kept;
//  - a jump to the last page from an idle page: time until it is painted,
//    and the longest frame until the page is idle again, beside the floor
//    of a blank view of the window's size jumped to its end after a pause;
//  - continuous scrolling of the manual at fit width: dropped frames and
//    frames over 50 ms beside the peer's at page width, and our page's own
//    script in each frame (script_time.mjs; ours only);
//  - a 1,000-page column of thumbnails: the first ones, and the web
//    process's memory after scrolling the whole column.
// Each figure is printed with its ratio to the peer (or floor) and its
// target; a missed target says MISSED. Timed figures are medians of rounds
// taken in turn with the peer's, the best round beside them: the machine is
// shared, so the load average is printed too. The two windows stand side by
// side, and the jumps and scrolling rounds start with both programs at rest.
//   node page_view_bench.mjs [--quick] [--only MEASURES]
// (quick: the asymptote manual stands for the long document, one round;
// --only: a comma-separated choice of open, cold, warm, jump, scroll and
// thumbnails, every one by default; the jump opens warm first; the
// scrolling alone reads the manual alone)
import { spawnSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { Desktop, ROOT } from "../../tests/e2e/harness.mjs";
import { pageScript } from "../common/page_script.mjs";
import { programsAtRest } from "../common/programs_at_rest.mjs";
import { pressKey } from "../common/raw_key.mjs";
import { realDocuments } from "../common/real_documents.mjs";
import { BLANK_JUMP, BLANK_VIEW, COUNT_RENDERS, drawn, IDLE, SCROLL, waitUntil, WATCH_IPC, WATCH_PAGES } from "./in_page.mjs";
import { besideThePeer, peerMissing, peerServer, SIDE_BY_SIDE } from "./peer_browser.mjs";
import { SCRIPT_TIME, SCRIPT_TIME_START, SCRIPT_TIME_SUMMARY } from "./script_time.mjs";

const quick = process.argv.includes("--quick");
const MEASURES = ["open", "cold", "warm", "jump", "scroll", "thumbnails"];
const onlyAt = process.argv.findIndex((arg) => arg === "--only" || arg.startsWith("--only="));
const onlyArg = process.argv[onlyAt]?.startsWith("--only=") ? process.argv[onlyAt].slice(7) : process.argv[onlyAt + 1];
const chosen = onlyAt < 0 ? MEASURES : (onlyArg ?? "").split(",").filter(Boolean);
for (const name of chosen) {
  if (!MEASURES.includes(name)) throw new Error(`--only: "${name}" is not a measure (${MEASURES.join(", ")})`);
}
/** Whether the measure named `name` runs (every one without --only). */
const runs = (name) => chosen.includes(name);
const only = chosen.every((name) => name === "scroll");
const ROUNDS = quick ? 1 : 3;
const OPEN_FLOOR_RATIO = 3;
const FIRST_PAGE_RATIO = 0.5;
const JUMP_RATIO = 0.5;
const FRAME_LIMIT_MS = 50;
/** A reader's pause before a jump, for the jump's floor. */
const READER_PAUSE_MS = 1000;
const ms = (value) => `${value.toFixed(1).padStart(8)} ms`;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const spread = (values) => `${ms(median(values))} (best ${Math.min(...values).toFixed(1)})`;
const verdict = (ok) => (ok ? "met" : "MISSED");
const load = () =>
  loadavg()
    .map((n) => n.toFixed(1))
    .join(" ");
/** One line: ours, the peer's, their ratio and its target. */
function versus(what, ours, theirs, target) {
  const ratio = median(ours) / median(theirs);
  console.log(`  ${what}: ours ${spread(ours)}, peer ${spread(theirs)}`);
  console.log(`      ratio ${ratio.toFixed(2)}   target <= ${target}: ${verdict(ratio <= target)}`);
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

const real = realDocuments(...(quick || only ? [] : [2000, 1000]));
const manual = real.gnuplot;
const long = quick || only ? real.asymptote : real.joined[2000];
const column = quick || only ? real.asymptote : real.joined[1000];
const documents = only ? [manual] : [manual, long];
const desktop = await Desktop.start({ screen: SIDE_BY_SIDE });
const display = desktop.env.DISPLAY;
const missing = peerMissing();
let server;
let peer;
let session;
try {
  console.log(`page view${quick ? " (quick)" : ""}; load average ${load()}`);
  console.log(`  documents: ${documents.map((d) => `${d.name} (${d.pages} pages)`).join(", ")}`);
  const driver = await desktop.driver();
  if (!missing) server = await peerServer(desktop, [...new Set([...documents, column].map((d) => d.path))]);

  // 1. open_document beside the engine's floor, in one process.
  if (runs("open")) {
    const floorTool = join(ROOT, "build/bin/open_floor_bench");
    const floor = spawnSync(floorTool, [long.path, String(quick ? 3 : 9)], {
      encoding: "utf8",
    });
    if (floor.status !== 0) throw new Error(`open_floor_bench: ${floor.stderr}`);
    const opening = JSON.parse(floor.stdout);
    const openRatio = opening.open / opening.floor;
    console.log(
      `  open_document of ${opening.pages} pages ${ms(opening.open)}; the engine reading every page's size ${ms(opening.floor)}`,
    );
    console.log(
      `      ratio ${openRatio.toFixed(2)}   target <= ${OPEN_FLOOR_RATIO}: ${verdict(openRatio <= OPEN_FLOOR_RATIO)}`,
    );
  }

  // 2. Cold starts, ours and the peer's in turn, at the width our view gives
  // page 1, beside the floor both stand on: a new web view of the same
  // engine (the peer's browser) painting an empty page.
  let size = null;
  const floors = [];
  for (const doc of runs("cold") ? documents : []) {
    const ours = [];
    const theirs = [];
    for (let i = 0; i < ROUNDS; i++) {
      if (server) floors.push(await server.coldBlank());
      const started = Date.now();
      const launched = await driver.session([doc.path]);
      // Polled from here: one WebDriver call gives up after 30 s.
      await launched.execute(`window.__painted = null;
        (async () => { const t0 = performance.now(); const t = ${waitUntil("t0", drawn(1), 120000)}; window.__painted = t < 0 ? -1 : Date.now(); })();
        return 1;`);
      const at = await launched.waitFor("return window.__painted", 180_000);
      size ??= await launched.execute(`const v = document.querySelector(".page-scroll");
        return { width: v.clientWidth, height: v.clientHeight, page: document.querySelector('.page-cell[data-page="1"] .page-paper').getBoundingClientRect().width };`);
      await launched.close();
      if (at < 0) throw new Error(`cold start: page 1 of ${doc.name} was never painted`);
      ours.push(at - started);
      if (server) theirs.push(await server.cold(doc.path, size.width));
    }
    if (server) {
      versus(`cold start to page 1 painted, ${doc.name} (${doc.pages} pages)`, ours, theirs, FIRST_PAGE_RATIO);
      const floor = median(floors);
      const beyond = (median(ours) - floor) / Math.max(1, median(theirs) - floor);
      console.log(
        `      beyond the floor (an empty page painted in a new web view, ${ms(floor)}): ours ${ms(median(ours) - floor)}, peer ${ms(median(theirs) - floor)}, ratio ${beyond.toFixed(2)}`,
      );
    } else console.log(`  cold start to page 1 painted, ${doc.name}: ours ${spread(ours)}`);
  }
  if (size)
    console.log(
      `    our view ${size.width} x ${size.height} px with the side column, page 1 ${size.page.toFixed(0)} px wide`,
    );

  // 3. Warm opens in one running application: a second launch hands the
  // document over, as a double click in a file manager does; timed from the
  // hand-over reaching the page to page 1 painted. The tab is closed after
  // each round. One round first to warm up, not counted.
  session = await driver.session([]);
  await besideThePeer(session);
  const page = pageScript(session);
  // Each program is timed with every program of the desktop at rest: a
  // viewer goes on working for seconds after its page is painted.
  const atRest = async (what) => {
    if ((await programsAtRest(desktop)) < 0) console.log(`  (the programs were still working ${what} after 30 s)`);
  };
  // Waits until the page has nothing asked of the application (pictures, text, thumbnails).
  const untilIdle = async (what) => {
    const waited = await page(`const t0 = performance.now(); return ${waitUntil("t0", IDLE)};`);
    if (waited < 0) throw new Error(`the page never went idle ${what}`);
  };
  await page(WATCH_IPC);
  await page(`window.__handedAt = 0;
    const bridge = window.__TAVORIN_BRIDGE__, dispatch = bridge.dispatch;
    bridge.dispatch = (name, payload) => { if (name === "tavorin://open-files") window.__handedAt = performance.now(); dispatch(name, payload); };
    return 1;`);
  const closeTabs = async () => {
    const closed = await page(`for (const close of document.querySelectorAll(".tab-close")) close.click();
      const t0 = performance.now(); return ${waitUntil("t0", `return !document.querySelector(".page-cell")`)};`);
    if (closed < 0) throw new Error("the open tabs did not close");
  };
  // Hands `doc` over and answers the ms from the hand-over to `condition` (page code).
  const handOver = async (doc, condition) => {
    await page(`window.__handedAt = 0; window.__opened = null;
      (async () => {
        const t0 = performance.now();
        window.__opened = ${waitUntil("t0", `return window.__handedAt > 0 && (() => { ${condition} })()`, 120000)} < 0 ? -1 : performance.now() - window.__handedAt;
      })();
      return 1;`);
    const second = desktop.launch([doc.path]);
    const ended = await second.finished;
    if (ended.code !== 0) throw new Error(`second launch: ${JSON.stringify(ended)} ${second.output()}`);
    const took = await session.waitFor("return window.__opened", 180_000);
    if (took < 0) throw new Error(`warm open: ${doc.name} was never shown`);
    return took;
  };
  // The peer's viewer, at the size of our view (measured in this session
  // when the cold starts did not run).
  const startPeer = async () => {
    if (!server || peer) return;
    size ??= await page(
      `const v = document.querySelector(".page-scroll"); return { width: v.clientWidth, height: v.clientHeight };`,
    );
    peer = await server.start();
    await peer.call("setSize", [size.width, size.height]);
    await peer.call("open", [server.url(manual.path)]);
  };
  await closeTabs();
  await handOver(manual, drawn(1));
  // Measured with a document shown: the view is there only then.
  if (runs("warm") || runs("jump")) await startPeer();
  // The floor of a jump's frames, in the same window: a blank view of its
  // size jumped from its top to its end after a reader's pause (the web
  // engine gives back memory it has not used for a while, so the new place
  // is painted into memory mapped afresh), its longest frame.
  let jumpFloor = null;
  if (runs("jump")) {
    await page(BLANK_VIEW(true));
    const floors = [];
    for (let i = 0; i < ROUNDS; i++) {
      await page(`document.querySelector(".bench-blank").scrollTop = 0;
        for (let i = 0; i < 2; i++) await new Promise((done) => requestAnimationFrame(done));
        return 1;`);
      await new Promise((done) => setTimeout(done, READER_PAUSE_MS));
      floors.push(await page(BLANK_JUMP));
    }
    await page(BLANK_VIEW(false));
    jumpFloor = median(floors);
    console.log(
      `  floor of a jump, a blank view of the window's size jumped to its end after a ${READER_PAUSE_MS} ms pause: longest frame ${spread(floors)}`,
    );
  }
  const warm = new Map();
  for (const doc of runs("warm") || runs("jump") ? documents : []) {
    const ours = [];
    const theirs = [];
    // Opened once for the jump alone.
    for (let i = 0; i < (runs("warm") ? ROUNDS : 1); i++) {
      await closeTabs();
      ours.push(await handOver(doc, drawn(1)));
      if (peer) theirs.push((await peer.call("open", [server.url(doc.path)])).drawn);
    }
    warm.set(doc, ours);
    if (!runs("warm")) {
      // not printed
    } else if (peer) versus(`warm open to page 1 painted, ${doc.name} (${doc.pages} pages)`, ours, theirs, FIRST_PAGE_RATIO);
    else console.log(`  warm open to page 1 painted, ${doc.name}: ours ${spread(ours)}`);

    if (!runs("jump")) continue;
    // 4. The jump to the last page (End), with the longest frame meanwhile:
    // from an idle page, until the page is idle again after the last page
    // is painted (its text layer and the side column's thumbnails included).
    await untilIdle(`after opening ${doc.name}`);
    await atRest(`before our jump on ${doc.name}`);
    await page(COUNT_RENDERS);
    await page(WATCH_PAGES);
    await page(`window.__jump = null;
      const gaps = [];
      let last = performance.now();
      let on = true;
      const tick = () => { const now = performance.now(); gaps.push(now - last); last = now; if (on) requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
      document.addEventListener("keydown", (event) => {
        if (event.key !== "End") return;
        const t0 = performance.now();
        (async () => {
          const time = ${waitUntil("t0", drawn(doc.pages), 60000)};
          ${waitUntil("t0", IDLE, 60000)};
          on = false;
          window.__jump = { time, worst: Math.max(...gaps.slice(1)), long: gaps.slice(1).filter((g) => g > ${FRAME_LIMIT_MS}).length };
        })();
      }, { capture: true, once: true });
      document.querySelector(".page-scroll").focus();
      return 1;`);
    await pressKey(session, "\uE010");
    const jump = await session.waitFor("return window.__jump", 120_000);
    if (jump.time < 0) throw new Error(`jump: page ${doc.pages} of ${doc.name} was never painted`);
    const renders = await page(`window.__seen.stop();
      const { mounted, shown } = window.__seen;
      return { all: window.__renders.length, neverMounted: window.__renders.filter((i) => !mounted.has(i)).length,
        neverShown: window.__renders.filter((i) => !shown.has(i)).length };`);
    if (peer) await atRest(`before the peer's jump on ${doc.name}`);
    const peerJump = peer ? await peer.call("jumpToLast", []) : null;
    if (peerJump)
      versus(`jump to page ${doc.pages} of ${doc.name}, painted`, [jump.time], [peerJump.drawn], JUMP_RATIO);
    else console.log(`  jump to page ${doc.pages} of ${doc.name}: ours ${ms(jump.time)}`);
    console.log(
      `      longest frame ours ${ms(jump.worst)}${peerJump ? `, peer ${ms(peerJump.worst)}` : ""} (the floor's ${ms(jumpFloor)})   target <= ${FRAME_LIMIT_MS} ms: ${verdict(jump.worst <= FRAME_LIMIT_MS)}`,
    );
    console.log(
      `      renders started ${renders.all}: for pages never mounted ${renders.neverMounted}, never on screen ${renders.neverShown}   target 0: ${verdict(renders.neverMounted === 0)}`,
    );
  }

  if (runs("scroll")) {
  // 5. Continuous scrolling of the manual at fit width, beside the floors:
  // the same frames with the view standing still, and a blank view of the
  // window's size scrolled (what the loaded machine drops by itself).
  // The manual opens where it was left (its last page): any page drawn will do.
  // Our page's script is timed from here (script_time.mjs): the view opened
  // after this hands its callbacks to the timed ways in.
  await page(SCRIPT_TIME);
  await closeTabs();
  await handOver(manual, `return !!document.querySelector(".page-cell .page-paper:not(.busy)")`);
  await untilIdle(`after opening ${manual.name} again`);
  await startPeer();
  const FRAMES = quick ? 60 : 240;
  const idle = await page(SCROLL(FRAMES, 0));
  console.log(
    `  floor, standing still                 ${idle.dropped} of ${idle.frames} frames dropped, ${idle.long} over 50 ms (worst ${idle.worst.toFixed(0)} ms)`,
  );
  await page(BLANK_VIEW(true));
  const blank = await page(SCROLL(FRAMES, 40, ".bench-blank"));
  await page(BLANK_VIEW(false));
  console.log(
    `  floor, scrolling a blank view         ${blank.dropped} of ${blank.frames} frames dropped, ${blank.long} over 50 ms (worst ${blank.worst.toFixed(0)} ms)`,
  );
  const ours = [];
  const theirs = [];
  const script = [];
  if (peer) {
    await peer.call("open", [server.url(manual.path)]);
    await peer.call("zoom", ["page-width"]);
  }
  // Each program scrolls with the other at rest: neither finishes the pages
  // of its last round (or its opening) while the other is timed.
  for (let i = 0; i < ROUNDS; i++) {
    await page(
      `document.querySelector(".page-scroll").scrollTop = 0; const t0 = performance.now(); return ${waitUntil("t0", drawn(1))};`,
    );
    if (peer) await peer.call("settle", []);
    await untilIdle(`before scrolling round ${i + 1}`);
    await atRest(`before our scrolling round ${i + 1}`);
    await page(SCRIPT_TIME_START);
    ours.push(await page(SCROLL(FRAMES, 40)));
    script.push(await page(SCRIPT_TIME_SUMMARY(FRAME_LIMIT_MS)));
    if (peer) {
      await peer.call("show", [1]);
      await untilIdle(`after scrolling round ${i + 1}`);
      await peer.call("settle", []);
      await atRest(`before the peer's scrolling round ${i + 1}`);
      theirs.push(await peer.call("scroll", [FRAMES, 40]));
    }
  }
  const total = (runs, key) => runs.reduce((sum, run) => sum + run[key], 0);
  const line = (runs) =>
    `${total(runs, "dropped")} of ${total(runs, "frames")} frames dropped, ${total(runs, "long")} over 50 ms (worst ${Math.max(...runs.map((r) => r.worst)).toFixed(0)} ms), on screen painted ${spread(runs.map((r) => r.sharp))} after the stop`;
  console.log(`  scrolling ${manual.name} at fit width, ${ROUNDS} x ${FRAMES} frames of 40 px:`);
  console.log(`    ours ${line(ours)}`);
  if (peer) {
    console.log(`    peer ${line(theirs)}`);
    const ratio = total(ours, "dropped") / Math.max(1, total(theirs, "dropped"));
    console.log(
      `      dropped ratio ${ratio.toFixed(2)}   target <= 1: ${verdict(total(ours, "dropped") <= total(theirs, "dropped"))}`,
    );
  }
  const worst = Math.max(...ours.map((r) => r.worst));
  console.log(
    `      longest frame ours ${ms(worst)}   target <= ${FRAME_LIMIT_MS} ms: ${verdict(worst <= FRAME_LIMIT_MS)}`,
  );
  // Our page's own script in the frames of the scroll (ours only: the peer's
  // script entered its page before it could be timed the same way).
  const scriptFrames = total(script, "frames");
  const over = total(script, "over");
  const scriptTotal = total(script, "total");
  const longestScript = script.reduce((a, b) => (b.longest > a.longest ? b : a));
  console.log(
    `    our script in a frame (ours only): longest stretch ${ms(longestScript.longest)} (opened by a ${longestScript.longestBy}), most in one frame ${ms(Math.max(...script.map((r) => r.most)))}; frames with over ${FRAME_LIMIT_MS} ms of it ${over} of ${scriptFrames}   target 0: ${verdict(over === 0)}`,
  );
  console.log(
    `      our script ${ms(scriptTotal)} in ${total(script, "stretches")} stretches over the scroll; the page's probe spans inside it ${total(script, "inside")} of ${total(script, "spans")}; the timing's own cost ${ms(total(script, "own"))} (${((100 * total(script, "own")) / Math.max(1, scriptTotal)).toFixed(1)}% of it)`,
  );
  }
  await peer?.close();
  peer = null;

  // 6. The thumbnails of a long document in the side column.
  if (runs("thumbnails")) {
    await closeTabs();
    const before = webProcessMemory(display);
    const first = await handOver(
      column,
      `return document.querySelectorAll(".thumb .thumb-sheet:not(.pending)").length >= 3`,
    );
    const through = await page(`
    // The shown tab's column (a blank tab keeps an empty one).
    const list = [...document.querySelectorAll(".thumb-list")].find((l) => l.offsetParent !== null && l.scrollHeight > l.clientHeight);
    if (!list) throw new Error("no column of thumbnails to scroll");
    const scrolledAt = performance.now();
    while (list.scrollTop + list.clientHeight < list.scrollHeight - 1) {
      list.scrollTop += list.clientHeight;
      // A reader's pace through the column, a view's height each 40 ms.
      await new Promise((done) => setTimeout(done, 40));
    }
    const settled = performance.now();
    const end = ${waitUntil("settled", `return document.querySelectorAll(".thumb .thumb-sheet.pending").length === 0`, 30000)};
    return { through: performance.now() - scrolledAt, end };`);
    const after = webProcessMemory(display);
    // Page pictures: 8 M + 32 M pixels; thumbnails: 320 at most, about 160 x 226 each.
    const budgetMB = ((8e6 + 32e6) * 4 + 320 * 160 * 226 * 4) / 2 ** 20;
    console.log(
      `  ${column.pages}-page column: first thumbnails ${ms(first)} after the hand-over; scrolled through in ${ms(through.through)}`,
    );
    console.log(
      `    web process memory ${(before / 1024).toFixed(0)} MB before, ${(after / 1024).toFixed(0)} MB after the whole column: grew ${((after - before) / 1024).toFixed(0)} MB, picture budgets ${budgetMB.toFixed(0)} MB: ${verdict(after - before <= budgetMB * 1024)}`,
    );
  }
  if (missing) console.log(`  peer PDF.js: not measured (${missing})`);
  console.log(`  load average at the end ${load()}`);
} finally {
  await peer?.close().catch(() => undefined);
  server?.close();
  await session?.close();
  await desktop.stop();
}
