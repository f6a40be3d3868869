// Which work falls in the long frames of scrolling the gnuplot manual at fit
// width (the page view bench's scrolling, ours alone): the page keeps spans
// of its own work (shared/probe.ts: pictures drawn, pages rendered, mounted
// and dropped, text laid out), the IPC answers are timed as they come, and
// each frame's rendering step (style, layout, paint: from the frame's
// callbacks to the first task after them) is timed too. Prints every frame
// over the limit with what ran in it and in the frame before (whose changes
// it lays out and paints), then totals per kind of work.
//   node scroll_probe.mjs [--rounds N] [--frames N] [--limit MS]
import { Desktop } from "../../tests/e2e/harness.mjs";
import { pageScript } from "../common/page_script.mjs";
import { realDocuments } from "../common/real_documents.mjs";
import { spanSummary } from "./probe_spans.mjs";
import { drawn, IDLE, waitUntil, WATCH_IPC } from "./in_page.mjs";

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at < 0 ? fallback : Number(process.argv[at + 1]);
};
const ROUNDS = option("--rounds", 3);
const FRAMES = option("--frames", 240);
const LONG_MS = option("--limit", 33);

// Answers of the application timed in the page: when each answer came
// (headers) and how long reading its body took, kept with the page's spans.
const WATCH_ANSWERS = `
  if (!window.__answersWatched) {
    window.__answersWatched = true;
    const plain = window.fetch;
    window.fetch = async (url, init) => {
      const response = await plain(url, init);
      const name = String(url).replace(/^ipc:\\/*/, "").split(/[/?]/)[0] || String(url);
      window.__probe?.push({ name: "answer " + name, start: performance.now(), end: performance.now() });
      const read = response.arrayBuffer.bind(response);
      response.arrayBuffer = async () => {
        const start = performance.now();
        const body = await read();
        window.__probe?.push({ name: "body " + name, start, end: performance.now(), size: body.byteLength });
        return body;
      };
      return response;
    };
    // Pixels handed over beside their answer: the helper has read them in on a worker thread just before.
    const bridge = window.__TAVORIN_BRIDGE__;
    const deliver = bridge.deliverRaw;
    bridge.deliverRaw = (id, buffer) => {
      window.__probe?.push({ name: "handoff", start: performance.now(), end: performance.now(), size: buffer.byteLength });
      return deliver(id, buffer);
    };
  }
  return 1;`;

const SCROLL_PROBED = `
  const view = document.querySelector(".page-scroll");
  window.__probe = [];
  const frames = [];
  const channel = new MessageChannel();
  let rendered = null;
  channel.port1.onmessage = () => { if (rendered) { rendered.painted = performance.now(); rendered = null; } };
  for (let i = 0; i < ${FRAMES}; i++) {
    await new Promise((done) => requestAnimationFrame(done));
    const frame = { at: performance.now(), painted: 0 };
    frames.push(frame);
    rendered = frame;
    channel.port2.postMessage(0);
    view.scrollTop += 40;
  }
  await new Promise((done) => setTimeout(done, 50));
  const spans = window.__probe;
  window.__probe = undefined;
  return { frames, spans };`;

const real = realDocuments();
const manual = real.gnuplot;
const desktop = await Desktop.start();
try {
  const driver = await desktop.driver();
  const session = await driver.session([manual.path]);
  const page = pageScript(session);
  await page(`const t0 = performance.now(); return ${waitUntil("t0", `return !!document.querySelector(".page-scroll .page-cell")`)};`);
  await page(WATCH_IPC);
  await page(WATCH_ANSWERS);
  const kinds = new Map();
  const kind = (name) => {
    if (!kinds.has(name)) kinds.set(name, { count: 0, ms: 0, inLong: 0, msInLong: 0, before: 0, steps: 0, stepMs: 0 });
    return kinds.get(name);
  };
  let long = 0;
  let frames = 0;
  let renderSum = 0;
  let renderLong = 0;
  for (let round = 0; round < ROUNDS; round++) {
    await page(
      `document.querySelector(".page-scroll").scrollTop = 0; const t0 = performance.now(); return ${waitUntil("t0", drawn(1))};`,
    );
    await page(`const t0 = performance.now(); return ${waitUntil("t0", IDLE)};`);
    const run = await page(SCROLL_PROBED);
    const at = run.frames.map((f) => f.at);
    const within = (from, to) => run.spans.filter((s) => s.start >= from && s.start < to);
    for (let i = 1; i < at.length; i++) {
      frames += 1;
      const gap = at[i] - at[i - 1];
      const spans = within(at[i - 1], at[i]);
      const before = i > 1 ? within(at[i - 2], at[i - 1]) : [];
      const render = run.frames[i - 1].painted ? run.frames[i - 1].painted - at[i - 1] : NaN;
      renderSum += render || 0;
      const isLong = gap > LONG_MS;
      if (isLong) {
        long += 1;
        renderLong += render || 0;
      }
      for (const s of spans) {
        const k = kind(s.name);
        k.count += 1;
        k.ms += s.end - s.start;
        if (isLong) {
          k.inLong += 1;
          k.msInLong += s.end - s.start;
        }
      }
      for (const name of new Set(before.map((s) => s.name))) {
        const k = kind(name);
        if (isLong) k.before += 1;
        if (render >= 0) {
          k.steps += 1;
          k.stepMs += render;
        }
      }
      if (isLong) {
        console.log(
          `round ${round + 1} frame ${i}: ${gap.toFixed(0)} ms, rendering step first ${render.toFixed(0)} ms; in it: ${spanSummary(spans) || "-"}; frame before: ${spanSummary(before) || "-"}`,
        );
      }
    }
  }
  console.log(
    `\n${long} of ${frames} frames over ${LONG_MS} ms; rendering step mean ${(renderSum / frames).toFixed(1)} ms, in long frames ${(renderLong / Math.max(1, long)).toFixed(1)} ms`,
  );
  console.log(
    "work: count, ms in all frames | in long frames count, ms | long frames after a frame with it, mean rendering step after it",
  );
  for (const [name, k] of [...kinds].sort((a, b) => b[1].msInLong - a[1].msInLong)) {
    console.log(
      `  ${name.padEnd(28)} ${String(k.count).padStart(5)} ${k.ms.toFixed(0).padStart(7)} | ${String(k.inLong).padStart(4)} ${k.msInLong.toFixed(0).padStart(6)} | ${String(k.before).padStart(4)} ${(k.stepMs / Math.max(1, k.steps)).toFixed(1).padStart(6)}`,
    );
  }
  await session.close();
} finally {
  await desktop.stop();
}
