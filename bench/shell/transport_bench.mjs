// How fast a page picture reaches the page, in the real application under
// Xvfb: render_page for a 1240-pixel-wide A4 page (8.7 MB of RGBA) is timed
// in the page from the call to the ArrayBuffer in hand; the command body's
// own time comes from the answer's Server-Timing header; the difference is
// the transport. The peer, measured in the same run, is the same answer
// carried in the response body of the IPC scheme. Also printed: the time
// from launching the application to the page's first paint.
//   node transport_bench.mjs [--quick]
import { join } from "node:path";
import { Desktop, FIXTURES } from "../../tests/e2e/harness.mjs";

const quick = process.argv.includes("--quick");
const RUNS = quick ? 2 : 10;
const WARMUP = quick ? 1 : 3;
const TARGET_MS = 30;
const WIDTH = 1240;
const A4_PAGE = join(FIXTURES, "pdflatex-4-pages.pdf");

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1).padStart(7)} ms`;

const TIMED_CALL = `
  const [command, args, handoff] = arguments;
  const helper = window.__TAVORIN_HANDOFF__ === true;
  window.__TAVORIN_HANDOFF__ = handoff && helper;
  let commandMs = null;
  const plainFetch = window.fetch;
  window.fetch = async (...request) => {
    const response = await plainFetch(...request);
    const timing = /dur=([0-9.]+)/.exec(response.headers.get("Server-Timing") ?? "");
    if (timing) commandMs = Number(timing[1]);
    return response;
  };
  try {
    const started = performance.now();
    const buffer = await window.__TAVORIN__.invoke(command, args);
    const total = performance.now() - started;
    return { total, commandMs, length: buffer.byteLength, kind: Object.prototype.toString.call(buffer), helper };
  } finally {
    window.fetch = plainFetch;
    window.__TAVORIN_HANDOFF__ = helper;
  }`;

async function measure(session, command, args, handoff) {
  const samples = [];
  for (let i = 0; i < WARMUP + RUNS; i++) {
    const sample = await session.run(TIMED_CALL, command, args, handoff);
    if (sample.thrown !== undefined) throw new Error(`${command}: ${JSON.stringify(sample.thrown)}`);
    if (sample.kind !== "[object ArrayBuffer]") throw new Error(`${command} answered ${sample.kind}`);
    if (handoff && !sample.helper) throw new Error("the web-process helper is not loaded");
    if (i >= WARMUP) samples.push(sample);
  }
  return {
    total: median(samples.map((s) => s.total)),
    command: median(samples.map((s) => s.commandMs ?? 0)),
    transport: median(samples.map((s) => s.total - (s.commandMs ?? 0))),
    bytes: samples[0].length,
  };
}

const desktop = await Desktop.start();
let session;
try {
  const driver = await desktop.driver();
  const launched = Date.now();
  session = await driver.session([]);
  // Two frames on, the page has painted: a web view that reports paints has the entry by then.
  const paint = await session.run(`
    for (let i = 0; i < 2; i++) await new Promise((resolve) => requestAnimationFrame(resolve));
    const entries = performance.getEntriesByType("paint");
    const first = entries.find((e) => e.name === "first-paint") ?? entries.find((e) => e.name === "first-contentful-paint");
    return first ? { at: performance.timeOrigin + first.startTime, name: first.name } : { at: null };`);

  const opened = await session.run(
    `return await window.__TAVORIN__.invoke("open_document", { path: arguments[0], password: null });`,
    A4_PAGE,
  );
  if (!opened?.docId) throw new Error(`open_document: ${JSON.stringify(opened)}`);
  const command = "render_page";
  const args = { docId: opened.docId, index: 0, width: WIDTH };

  const handoff = await measure(session, command, args, true);
  const body = await measure(session, command, args, false);
  const megabytes = (handoff.bytes / 1e6).toFixed(1);
  console.log(`shell transport: ${command} ${WIDTH} px A4 page, ${megabytes} MB, median of ${RUNS}${quick ? " (quick)" : ""}`);
  console.log(`  render (command body)        ${ms(handoff.command)}`);
  console.log(`  transport beside the request ${ms(handoff.transport)}   target <= ${TARGET_MS} ms: ${handoff.transport <= TARGET_MS ? "met" : "MISSED"}`);
  console.log(`  transport / render           ${(handoff.transport / Math.max(handoff.command, 0.001)).toFixed(2).padStart(7)}`);
  console.log(`  peer: response-body transport ${ms(body.transport)}   (${(body.transport / Math.max(handoff.transport, 0.001)).toFixed(1)}x the hand-off)`);
  if (paint.at) {
    console.log(`  start to first paint         ${ms(paint.at - launched)}   (from the launch request, ${paint.name})`);
  } else {
    console.log("  start to first paint         not reported by the web view");
  }
  if (!quick && handoff.transport > TARGET_MS) process.exitCode = 1;
} finally {
  await session?.close();
  await desktop.stop();
}
