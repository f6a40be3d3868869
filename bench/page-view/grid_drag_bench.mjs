// The page grid's edge scrolling during a page drag, in the real
// application under Xvfb, on a long real document (1,000 pages joined from
// Debian's manuals; the asymptote manual in quick mode): a page is pressed,
// dragged to the grid's bottom edge and held there while the grid scrolls by
// itself. Frames a second while it scrolls beside the floors in the same run:
// the grid standing still, and a blank view of the window's size scrolled as
// fast (what the machine draws by itself); target 50 frames a second.
//   node grid_drag_bench.mjs [--quick]
import { loadavg } from "node:os";
import { Desktop } from "../../tests/e2e/harness.mjs";
import { realDocuments } from "../common/real_documents.mjs";
import { BLANK_VIEW } from "./in_page.mjs";

const quick = process.argv.includes("--quick");
const ROUNDS = quick ? 1 : 3;
const HOLD_MS = quick ? 1500 : 4000;
const FPS_TARGET = 50;
const load = () =>
  loadavg()
    .map((n) => n.toFixed(1))
    .join(" ");
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

// Frames from now until window.__frames.stop(): each frame's time and the grid's offset.
const RECORD = `
  const grid = document.querySelector(".page-grid");
  const frames = [];
  let on = true;
  const tick = (now) => {
    frames.push({ now, top: grid.scrollTop, dragging: grid.classList.contains("dragging") });
    if (on) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  window.__frames = { stop: () => { on = false; return frames; } };
  return 1;`;

/** Frames a second, frames over 50 ms and the worst gap over the frames where `moving` holds. */
function rate(frames, moving) {
  const kept = frames.filter(moving);
  if (kept.length < 2) return { fps: 0, long: 0, worst: 0, frames: kept.length };
  const gaps = kept.slice(1).map((f, i) => f.now - kept[i].now);
  const span = kept.at(-1).now - kept[0].now;
  return {
    fps: (1000 * gaps.length) / span,
    long: gaps.filter((gap) => gap > 50).length,
    worst: Math.max(...gaps),
    frames: kept.length,
  };
}

const real = realDocuments(...(quick ? [] : [1000]));
const doc = quick ? real.asymptote : real.joined[1000];
const desktop = await Desktop.start();
let session;
try {
  console.log(`page grid drag${quick ? " (quick)" : ""}; load average ${load()}`);
  const driver = await desktop.driver();
  session = await driver.session([doc.path]);
  await session.waitFor(`return !!document.querySelector(".page-cell .page-paper:not(.busy)")`, 120_000);
  await session.execute(
    `[...document.querySelectorAll(".modes button")].find((b) => b.textContent.trim() === "Страницы").click(); return 1;`,
  );
  await session.waitFor(`return document.querySelectorAll(".page-grid .cell .thumb-sheet:not(.pending)").length >= 4`, 60_000);
  const grid = await session.execute(`const r = document.querySelector(".page-grid").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };`);

  const ours = [];
  const floors = [];
  const blanks = [];
  for (let round = 0; round < ROUNDS; round++) {
    await session.execute(`document.querySelector(".page-grid").scrollTop = 0; return 1;`);
    await session.painted();
    // The floor: the grid standing still for as long.
    await session.execute(RECORD);
    await new Promise((done) => setTimeout(done, HOLD_MS));
    floors.push(rate(await session.execute(`return window.__frames.stop();`), () => true));
    // The floor of scrolling: a blank view moved as far each frame.
    await session.execute(BLANK_VIEW(true));
    blanks.push(
      await session.run(`const view = document.querySelector(".bench-blank");
        const times = [];
        const t0 = performance.now();
        let last = t0;
        while (last - t0 < ${HOLD_MS}) {
          await new Promise((done) => requestAnimationFrame(done));
          const now = performance.now();
          view.scrollTop += Math.round((18 * (now - last)) / 16);
          times.push((last = now));
        }
        return { fps: (1000 * (times.length - 1)) / (times.at(-1) - times[0]) };`),
    );
    await session.execute(BLANK_VIEW(false));

    const paper = await session.execute(`const r = document.querySelector('.page-grid .cell[data-position="0"] .cell-paper').getBoundingClientRect();
      return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`);
    const edge = { x: Math.round(grid.left + grid.width / 3), y: Math.round(grid.top + grid.height - 20) };
    await session.execute(RECORD);
    await session.command("POST", "/actions", {
      actions: [
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: [
            { type: "pointerMove", duration: 0, x: paper.x, y: paper.y },
            { type: "pointerDown", button: 0 },
            { type: "pointerMove", duration: 50, x: paper.x + 20, y: paper.y + 20 },
            { type: "pointerMove", duration: 100, x: edge.x, y: edge.y },
            { type: "pause", duration: HOLD_MS },
            // Back to where the page was, and released there: the order stays.
            { type: "pointerMove", duration: 0, x: paper.x, y: paper.y },
          ],
        },
      ],
    });
    await session.execute(`document.querySelector(".page-grid").scrollTop = 0; return 1;`);
    await session.painted();
    await session.command("POST", "/actions", {
      actions: [
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: [
            { type: "pointerMove", duration: 0, x: paper.x, y: paper.y },
            { type: "pointerUp", button: 0 },
          ],
        },
      ],
    });
    const frames = await session.execute(`return window.__frames.stop();`);
    // The frames while the grid scrolled by itself (its offset moving, a drag on).
    const moving = frames.map((f, i) => f.dragging && i > 0 && f.top > frames[i - 1].top && f.top > 0);
    const first = moving.indexOf(true);
    const last = moving.lastIndexOf(true);
    const measured = rate(frames.slice(Math.max(0, first - 1), last + 1), (f) => f.dragging);
    measured.scrolled = frames[last]?.top ?? 0;
    ours.push(measured);
    await session.waitFor(`return document.querySelector(".page-grid.dragging") === null`);
  }
  const best = ours.reduce((a, b) => (b.fps > a.fps ? b : a));
  const fps = median(ours.map((r) => r.fps));
  const floor = median(floors.map((r) => r.fps));
  const blank = median(blanks.map((r) => r.fps));
  console.log(`  ${doc.name} (${doc.pages} pages), a page held at the grid's bottom edge for ${HOLD_MS} ms, ${ROUNDS} round(s):`);
  console.log(
    `    ours ${fps.toFixed(1)} frames a second (best ${best.fps.toFixed(1)}), ${best.long} over 50 ms (worst ${best.worst.toFixed(0)} ms), scrolled ${best.scrolled.toFixed(0)} px`,
  );
  console.log(`    floor, the grid standing still ${floor.toFixed(1)} frames a second`);
  console.log(`    floor, a blank view of the window's size scrolled as fast ${blank.toFixed(1)} frames a second`);
  console.log(
    `      ratio to the scrolling floor ${(fps / blank).toFixed(2)}   target >= ${FPS_TARGET} frames a second: ${fps >= FPS_TARGET ? "met" : "MISSED"}`,
  );
  console.log(`  load average at the end ${load()}`);
} finally {
  await session?.close();
  await desktop.stop();
}
