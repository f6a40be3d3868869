// Which work falls in the frames after the jump to the last page of the
// gnuplot manual (End from an idle page 1 at fit width, as the page view
// bench's jump), ours alone: for each frame from the key until the page is
// idle again, its length, its rendering step (style, layout, paint: from the
// frame's callbacks to the first task after them), the page's own spans
// (shared/probe.ts), the answers that came, and which parts of the window
// changed (mutations by region), and the longest the main thread kept a
// timer waiting in it (script-wait). Then the medians over the rounds: time
// to painted, frames over 50 ms, the frames that laid out text, and the CPU
// time of the web process's main thread, its painting workers (tiles), its
// compositor (with the software GL's threads) and the rest.
//   node jump_probe.mjs [--rounds N] [--limit MS] [--quiet] [--css NAME=RULES]...
// The application is TAVORIN_APP when set (A/B runs of two builds, or
// --css variants in turn in one application); PERF=folder records each
// round's web process with perf, SHOT=file keeps the last window.
import { spawn } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { Desktop } from "../../tests/e2e/harness.mjs";
import { pageScript } from "../common/page_script.mjs";
import { pressKey } from "../common/raw_key.mjs";
import { realDocuments } from "../common/real_documents.mjs";
import { spanSummary } from "./probe_spans.mjs";
import { drawn, IDLE, waitUntil, WATCH_IPC } from "./in_page.mjs";

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at < 0 ? fallback : Number(process.argv[at + 1]);
};
const ROUNDS = option("--rounds", 3);
const LONG_MS = option("--limit", 33);
const manual = realDocuments().gnuplot;
// --css NAME=RULES (repeatable): variants taken in turn with the page as built
// (base), each round with a style sheet of those rules added to the page.
const variants = [["base", ""]];
process.argv.forEach((arg, i) => {
  if (arg !== "--css") return;
  const [name, ...rules] = process.argv[i + 1].split("=");
  variants.push([name, rules.join("=")]);
});
const quiet = process.argv.includes("--quiet");

// Spans, answers and mutations from the key on, and each frame with its
// rendering step, until the last page is painted and the page is idle.
const INSTALL = `
  if (!window.__jumpWatched) {
    window.__jumpWatched = true;
    const plain = window.fetch;
    window.fetch = async (url, init) => {
      const response = await plain(url, init);
      const name = String(url).replace(/^ipc:\\/*(localhost\\/)?/, "").split(/[/?]/)[0] || String(url);
      window.__probe?.push({ name: "answer " + name, start: performance.now(), end: performance.now() });
      return response;
    };
    const region = (node) => {
      const element = node.nodeType === 1 ? node : node.parentElement;
      const found = element?.closest(".page-cell, .page-scroll, .thumb-list, .sidebar-box, .status-bar, .statusbar, .toolbar, .tabs");
      if (!found) return element ? element.tagName.toLowerCase() + (element.className ? "." + String(element.className).split(" ")[0] : "") : "?";
      return found.classList.contains("page-cell") ? "page " + found.dataset.page : found.className.split(" ")[0];
    };
    new MutationObserver((records) => {
      if (!window.__probe) return;
      const now = performance.now();
      const counts = {};
      for (const r of records) { const k = region(r.target); counts[k] = (counts[k] ?? 0) + 1; }
      for (const [k, n] of Object.entries(counts)) window.__probe.push({ name: "dom " + k, start: now, end: now, size: n });
    }).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  }
  document.querySelector(".page-scroll").focus();
  return 1;`;

const ARM = `
  window.__jump = null;
  document.addEventListener("keydown", (event) => {
    if (event.key !== "End") return;
    const t0 = performance.now();
    window.__probe = [];
    const frames = [];
    const channel = new MessageChannel();
    let rendered = null;
    channel.port1.onmessage = () => { if (rendered) { rendered.painted = performance.now(); rendered = null; } };
    let on = true;
    const tick = () => {
      if (!on) return;
      const frame = { at: performance.now(), painted: 0 };
      frames.push(frame);
      rendered = frame;
      channel.port2.postMessage(0);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    // A timer chain: the longest the main thread kept it waiting, per frame.
    let lastTimer = t0;
    const timer = () => {
      if (!on) return;
      const now = performance.now();
      const frame = frames[frames.length - 1];
      if (frame) frame.busy = Math.max(frame.busy ?? 0, now - lastTimer);
      lastTimer = now;
      setTimeout(timer, 1);
    };
    setTimeout(timer, 1);
    // Asks of the application, as spans from the ask to the answer.
    const plain = window.fetch;
    window.fetch = (url, init) => {
      const start = performance.now();
      const name = "ask " + (String(url).replace(/^ipc:\\/*(localhost\\/)?/, "").split(/[/?]/)[0] || String(url));
      const answer = plain(url, init);
      const done = () => window.__probe?.push({ name, start, end: start, size: Math.round(performance.now() - start) });
      answer.then(done, done);
      return answer;
    };
    (async () => {
      const time = ${waitUntil("t0", drawn(manual.pages), 60000)};
      ${waitUntil("t0", IDLE, 60000)};
      on = false;
      window.fetch = plain;
      const spans = window.__probe;
      window.__probe = undefined;
      window.__jump = { t0, time, frames, spans };
    })();
  }, { capture: true, once: true });
  document.querySelector(".page-scroll").focus();
  return 1;`;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Our application's web processes on `display`.
function webProcesses(display) {
  const pids = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = readFileSync(`/proc/${entry}/status`, "utf8");
      if (!/^Name:\s+WebKitWebProces/m.test(status)) continue;
      const parent = /^PPid:\s+(\d+)/m.exec(status)?.[1];
      if (!readFileSync(`/proc/${parent}/comm`, "utf8").trim().startsWith("tavorin")) continue;
      if (!readFileSync(`/proc/${entry}/environ`, "utf8").split("\0").includes(`DISPLAY=${display}`)) continue;
      pids.push(entry);
    } catch {}
  }
  return pids;
}
// CPU ms the processes' threads have run: the main thread, the painting
// workers (tiles), the compositor and the software GL's threads, the rest.
function cpu(pids) {
  const out = { main: 0, paint: 0, composite: 0, other: 0 };
  for (const pid of pids) {
    for (const tid of readdirSync(`/proc/${pid}/task`)) {
      try {
        const ms = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, "utf8").split(" ")[0]) / 1e6;
        const name = readFileSync(`/proc/${pid}/task/${tid}/comm`, "utf8");
        if (tid === pid) out.main += ms;
        else if (/Skia/.test(name)) out.paint += ms;
        else if (/Compositor|llvmpipe/.test(name)) out.composite += ms;
        else out.other += ms;
      } catch {}
    }
  }
  return out;
}

const desktop = await Desktop.start();
const results = new Map(variants.map(([name]) => [name, []]));
try {
  const driver = await desktop.driver();
  const session = await driver.session([]);
  const page = pageScript(session);
  await page(WATCH_IPC);
  await page(`window.__handedAt = 0;
    const bridge = window.__TAVORIN_BRIDGE__, dispatch = bridge.dispatch;
    bridge.dispatch = (name, payload) => { if (name === "tavorin://open-files") window.__handedAt = performance.now(); dispatch(name, payload); };
    return 1;`);
  let round = -1;
  for (let turn = 0; turn < ROUNDS * variants.length; turn++) {
    round += 1;
    const [variant, css] = variants[turn % variants.length];
    // The manual opened afresh at page 1, as the bench's jump has it (it
    // opens where it was left: page 1 is gone to before it is closed).
    if (round > 0) {
      await pressKey(session, "\uE011");
      await page(`const t0 = performance.now(); return ${waitUntil("t0", drawn(1))};`);
      await page(`const t0 = performance.now(); return ${waitUntil("t0", IDLE)};`);
      await page(`await new Promise((done) => setTimeout(done, 1500)); return 1;`);
    }
    const closed = await page(`for (const close of document.querySelectorAll(".tab-close")) close.click();
      const t0 = performance.now(); return ${waitUntil("t0", `return !document.querySelector(".page-cell")`)};`);
    if (closed < 0) throw new Error("the open tabs did not close");
    const second = desktop.launch([manual.path]);
    if ((await second.finished).code !== 0) throw new Error(`second launch: ${second.output()}`);
    await page(`const t0 = performance.now(); return ${waitUntil("t0", drawn(1))};`);
    await page(`const t0 = performance.now(); return ${waitUntil("t0", IDLE)};`);
    await page(INSTALL);
    await page(
      `let s = document.getElementById("probe-style"); if (!s) { s = document.createElement("style"); s.id = "probe-style"; document.head.append(s); } s.textContent = arguments[0]; return 1;`,
      css,
    );
    await page(`await new Promise((done) => setTimeout(done, 300)); return 1;`);
    await page(ARM);
    const pids = webProcesses(desktop.env.DISPLAY);
    // PERF=folder: the web processes' samples of each round, for perf report.
    const perf = process.env.PERF
      ? spawn("perf", ["record", "-F", "1999", "-g", "-p", pids.join(","), "-o", `${process.env.PERF}/jump-${variant}-${turn}.data`], { stdio: "ignore" })
      : null;
    if (perf) await new Promise((done) => setTimeout(done, 1000));
    const cpuBefore = cpu(pids);
    await pressKey(session, "\uE010");
    const run = await session.waitFor("return window.__jump", 120_000);
    if (run.time < 0) throw new Error(`page ${manual.pages} was never painted`);
    const cpuAfter = cpu(pids);
    if (perf) {
      perf.kill("SIGINT");
      await new Promise((done) => perf.once("exit", done));
    }
    const at = [run.t0, ...run.frames.map((f) => f.at)];
    const gaps = [];
    // The page's picture: asked for, answered, and drawn (ms from the key).
    const asked = (run.spans.find((s) => s.name === "ask render_page")?.start ?? NaN) - run.t0;
    const answered = (run.spans.find((s) => s.name === "answer render_page")?.start ?? NaN) - run.t0;
    console.log(
      `${variant} round ${Math.floor(turn / variants.length) + 1}: painted ${run.time.toFixed(0)} ms, ${run.frames.length} frames; picture asked for at ${asked.toFixed(0)} ms, answered ${(answered - asked).toFixed(0)} ms later, drawn ${(run.time - answered).toFixed(0)} ms after`,
    );
    for (let i = 1; i < at.length; i++) {
      const gap = at[i] - at[i - 1];
      gaps.push(gap);
      const spans = run.spans.filter((s) => s.start >= at[i - 1] && s.start < at[i]);
      const frame = run.frames[i - 1];
      const step = frame.painted ? frame.painted - frame.at : NaN;
      if (quiet || (spans.length === 0 && gap <= LONG_MS)) continue;
      console.log(
        `  ${(at[i - 1] - run.t0).toFixed(0).padStart(5)}..${(at[i] - run.t0).toFixed(0).padStart(5)} ${gap.toFixed(0).padStart(4)} ms${gap > LONG_MS ? "*" : " "} step ${step.toFixed(0).padStart(3)} script-wait ${(frame.busy ?? NaN).toFixed(0).padStart(3)}: ${spanSummary(spans) || "-"}`,
      );
    }
    const later = gaps.slice(1);
    // Frames that laid out text (and took no picture): their length, summed.
    let textFrames = 0;
    for (let i = 1; i < at.length; i++) {
      const names = run.spans.filter((s) => s.start >= at[i - 1] && s.start < at[i]).map((s) => s.name);
      if (names.includes("text-render") && !names.includes("answer render_page")) textFrames += at[i] - at[i - 1];
    }
    results.get(variant).push({
      painted: run.time,
      first: gaps[0],
      worst: Math.max(...later),
      over50: later.filter((g) => g > 50).length,
      long: later.filter((g) => g > 50).reduce((sum, g) => sum + g, 0),
      settled: at[at.length - 1] - run.t0,
      textFrames,
      // From the key to the page view's render begun (the page's tree above it
      // rendered), to the page's picture asked for, and to its answer.
      viewAt: (run.spans.find((s) => s.name === "scroll-render")?.start ?? NaN) - run.t0,
      asked,
      answered,
      // The backend's answer to the picture's request, and its way to the page drawn.
      toAnswer: answered - asked,
      toDrawn: run.time - answered,
      cpuMain: cpuAfter.main - cpuBefore.main,
      cpuPaint: cpuAfter.paint - cpuBefore.paint,
      cpuComposite: cpuAfter.composite - cpuBefore.composite,
      cpuOther: cpuAfter.other - cpuBefore.other,
      steps: run.frames.reduce((sum, f) => sum + (f.painted ? f.painted - f.at : 0), 0),
    });
  }
  for (const [variant, rs] of results) {
    console.log(
      `MEDIAN ${variant.padEnd(10)} ${Object.keys(rs[0])
        .map((k) => `${k} ${median(rs.map((r) => r[k])).toFixed(0)}`)
        .join("  ")}`,
    );
  }
  // SHOT=file: the window as the last round left it.
  if (process.env.SHOT) {
    const { writeFileSync } = await import("node:fs");
    writeFileSync(process.env.SHOT, Buffer.from(await session.command("GET", "/screenshot"), "base64"));
  }
  await session.close();
} finally {
  await desktop.stop();
}
