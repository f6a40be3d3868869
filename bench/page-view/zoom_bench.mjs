// The first zoom to 400 % on a page of dense vector art (a page of plots of
// Debian's asymptote manual), in the real application under Xvfb, beside
// PDF.js as its own viewer runs in the same web engine: from 300 %, painted,
// one step in to 400 %; ms until what is on screen is sharp at it (for both
// alike: every page on screen shows a picture whose pixels are those of its
// size on screen over all that shows, not a picture of another zoom stretched
// to it), and the longest frame meanwhile. Ours is stepped in with the "+" key, the peer's
// zoom is set as its zoom box sets it; the document is opened afresh for
// each round, so each zoom to 400 % is the first.
//   node zoom_bench.mjs [--quick]
import { loadavg } from "node:os";
import { Desktop } from "../../tests/e2e/harness.mjs";
import { pressKey } from "../common/raw_key.mjs";
import { realDocuments } from "../common/real_documents.mjs";
import { waitUntil } from "./in_page.mjs";
import { besideThePeer, peerMissing, peerServer, SIDE_BY_SIDE } from "./peer_browser.mjs";

// A condition: every page on screen shows pixels of its size on screen over
// its whole visible part (its whole picture, or a tile covering what shows),
// not a picture of another zoom stretched to it.
const SHARP = `const v = document.querySelector(".page-scroll").getBoundingClientRect();
  const sharp = (c) => {
    if (!c || c.style.visibility === "hidden" || getComputedStyle(c).visibility === "hidden") return null;
    const b = c.getBoundingClientRect();
    return Math.abs(c.width - b.width * devicePixelRatio) <= 2 ? b : null;
  };
  return [...document.querySelectorAll(".page-paper")].every((p) => {
    const pb = p.getBoundingClientRect();
    if (pb.bottom <= v.top || pb.top >= v.bottom) return true;
    if (p.classList.contains("busy")) return false;
    const shows = { left: Math.max(pb.left, v.left), right: Math.min(pb.right, v.right), top: Math.max(pb.top, v.top), bottom: Math.min(pb.bottom, v.bottom) };
    return [p.querySelector(".page-base"), p.querySelector(".page-tile")].some((c) => {
      const b = sharp(c);
      return !!b && b.left <= shows.left + 1 && b.right >= shows.right - 1 && b.top <= shows.top + 1 && b.bottom >= shows.bottom - 1;
    });
  });`;

const quick = process.argv.includes("--quick");
const ROUNDS = quick ? 1 : 3;
// Plots with many lines and labels, drawn as vectors (no pictures).
const PAGE = 132;
const FRAME_LIMIT_MS = 50;
const ms = (value) => `${value.toFixed(1).padStart(8)} ms`;
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const spread = (values) => `${ms(median(values))} (best ${Math.min(...values).toFixed(1)})`;
const verdict = (ok) => (ok ? "met" : "MISSED");
const load = () =>
  loadavg()
    .map((n) => n.toFixed(1))
    .join(" ");

const doc = realDocuments().asymptote;
const desktop = await Desktop.start({ screen: SIDE_BY_SIDE });
const missing = peerMissing();
let server;
let peer;
try {
  console.log(`zoom to 400 %${quick ? " (quick)" : ""}; load average ${load()}`);
  const driver = await desktop.driver();
  if (!missing) server = await peerServer(desktop, [doc.path]);
  const zoomShown = (session) => session.execute(`return document.querySelector(".status-zoom").textContent.trim();`);
  const ours = [];
  const theirs = [];
  let view = null;
  for (let round = 0; round < ROUNDS; round++) {
    const session = await driver.session([doc.path]);
    await besideThePeer(session);
    try {
      await session.waitFor(`return !!document.querySelector(".page-cell .page-paper:not(.busy)")`, 120_000);
      // To the page by its number, as a person types it.
      await session.execute(`const field = document.querySelector(".page-input"); field.focus(); return 1;`);
      await pressKey(session, "\uE009a");
      for (const digit of String(PAGE)) await pressKey(session, digit);
      await pressKey(session, "\uE007");
      await session.waitFor(`return document.querySelector(".page-input").value === "${PAGE}"`);
      await session.execute(`document.querySelector(".page-scroll").focus(); return 1;`);
      // Up to 300 %, painted; then the one step to 400 %, timed.
      for (let i = 0; i < 12 && (await zoomShown(session)) !== "300%"; i++) await pressKey(session, "+");
      const at = await zoomShown(session);
      if (at !== "300%") throw new Error(`ours: the zoom stopped at ${at}`);
      const settled = await session.run(`const t0 = performance.now(); return ${waitUntil("t0", SHARP, 60000)};`);
      if (settled < 0) throw new Error("ours: the page at 300 % was never painted");
      await new Promise((done) => setTimeout(done, 500));
      await session.execute(`window.__zoom = null;
        const gaps = [];
        let last = performance.now();
        let on = true;
        const tick = () => { const now = performance.now(); gaps.push(now - last); last = now; if (on) requestAnimationFrame(tick); };
        requestAnimationFrame(tick);
        document.addEventListener("keydown", () => {
          const t0 = performance.now();
          (async () => {
            // The zoom is taken once its label says so; then the pictures.
            await new Promise((done) => requestAnimationFrame(done));
            const time = ${waitUntil("t0", `return document.querySelector(".status-zoom").textContent.trim() === "400%" && (() => { ${SHARP} })()`, 60000)};
            await new Promise((done) => setTimeout(done, 300));
            on = false;
            // A frame still awaited counts as long as it has been waited for.
            gaps.push(performance.now() - last);
            window.__zoom = { time, worst: Math.max(...gaps.slice(1)) };
          })();
        }, { capture: true, once: true });
        return 1;`);
      await pressKey(session, "+");
      const zoomed = await session.waitFor(`return window.__zoom`, 120_000);
      if (zoomed.time < 0) throw new Error("ours: the page at 400 % was never painted");
      view = await session.execute(
        `const v = document.querySelector(".page-scroll"); return { width: v.clientWidth, height: v.clientHeight };`,
      );
      ours.push(zoomed);
    } finally {
      await session.close();
    }
    if (server) {
      peer = await server.start();
      // The peer's view gets the size of ours, so both draw the same area.
      await peer.call("setSize", [view.width, view.height]);
      await peer.call("open", [server.url(doc.path)]);
      await peer.call("show", [PAGE]);
      await peer.call("zoomTo", [3]);
      await new Promise((done) => setTimeout(done, 500));
      theirs.push(await peer.call("zoomTo", [4]));
      await peer.close();
      peer = null;
    }
  }
  console.log(`  ${doc.name}, page ${PAGE}, from 300 % to 400 %, on screen painted, ${ROUNDS} round(s):`);
  const worst = Math.max(...ours.map((r) => r.worst));
  if (server) {
    const ratio = median(ours.map((r) => r.time)) / median(theirs.map((r) => r.drawn));
    console.log(`    ours ${spread(ours.map((r) => r.time))}, peer ${spread(theirs.map((r) => r.drawn))}`);
    console.log(`      ratio ${ratio.toFixed(2)}   target <= 1: ${verdict(ratio <= 1)}`);
    console.log(
      `    (the peer counts its pages rendered, their reduced canvas stretched, after ${ms(median(theirs.map((r) => r.rendered)))})`,
    );
    console.log(
      `    longest frame ours ${ms(worst)}, peer ${ms(Math.max(...theirs.map((r) => r.worst)))}   target <= ${FRAME_LIMIT_MS} ms: ${verdict(worst <= FRAME_LIMIT_MS)}`,
    );
  } else {
    console.log(`    ours ${spread(ours.map((r) => r.time))}; longest frame ${ms(worst)}`);
    console.log(`  peer PDF.js: not measured (${missing})`);
  }
  console.log(`  load average at the end ${load()}`);
} finally {
  await peer?.close().catch(() => undefined);
  server?.close();
  await desktop.stop();
}
