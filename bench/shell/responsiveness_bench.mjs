// Whether the window answers input while a long command runs, in the real
// application under Xvfb. The page opens, a few times back to back, a large
// file that only starts like a PDF (the engine reads all of it before it
// gives up; the answer is a short error); meanwhile key presses are sent to
// the window through WebDriver, and for each the time from sending it to
// the page's next frame after its keydown (input to paint) is taken.
// Printed beside it: the same latency with nothing running (the floor), and
// the command's own time from its Server-Timing header.
//   node responsiveness_bench.mjs [--quick]
import { closeSync, openSync, writeSync } from "node:fs";
import { join } from "node:path";
import { Desktop, sleep } from "../../tests/e2e/harness.mjs";

const quick = process.argv.includes("--quick");
const COMMANDS = 2;
const IDLE_PRESSES = quick ? 5 : 20;
const PRESS_GAP_MS = 60;
const TARGET_MS = 50;
const FILE_MB = quick ? 64 : 256;
const SHIFT = "\uE008"; // a key the page gives no meaning

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1).padStart(7)} ms`;

// In the page: a keydown changes what shows; the first animation frame
// after it is taken as its paint.
const WATCH_INPUT = `
  window.__paints = [];
  const mark = document.createElement("div");
  mark.style.cssText = "position:fixed;left:0;top:0;z-index:99999;background:#fff;color:#000";
  document.body.appendChild(mark);
  document.addEventListener("keydown", () => {
    mark.textContent = String(window.__paints.length);
    requestAnimationFrame(() => window.__paints.push(performance.timeOrigin + performance.now()));
  }, true);
  return true;`;

// In the page: the commands, back to back, each timed by its Server-Timing.
const START_COMMANDS = `
  const [count, args] = arguments;
  window.__commands = { durations: [], started: performance.timeOrigin + performance.now(), ended: null, failure: null };
  const plainFetch = window.fetch;
  window.fetch = async (...request) => {
    const response = await plainFetch(...request);
    const timing = /dur=([0-9.]+)/.exec(response.headers.get("Server-Timing") ?? "");
    if (timing) window.__commands.durations.push(Number(timing[1]));
    return response;
  };
  const calls = [];
  const settled = (call) => call.then(() => null, (error) => error?.code === "malformed" ? null : Promise.reject(error));
  for (let i = 0; i < count; i++) calls.push(settled(window.__TAVORIN__.invoke("open_document", args)));
  Promise.all(calls).then(
    () => { window.__commands.ended = performance.timeOrigin + performance.now(); window.fetch = plainFetch; },
    (error) => { window.__commands.failure = String(error?.message ?? JSON.stringify(error)); window.fetch = plainFetch; });
  return true;`;

// Sends key press number `index` (counted from 0); answers when it was sent
// and the time from sending it to the page's next frame. Nothing is asked of
// the page before sending, so a blocked window delays the press itself.
async function press(session, index) {
  const sent = Date.now();
  await session.command("POST", "/actions", {
    actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: SHIFT }, { type: "keyUp", value: SHIFT }] }],
  });
  const painted = await session.waitFor(`return window.__paints.length > ${index} ? window.__paints[${index}] : null;`, 60_000);
  return { sent, latency: painted - sent };
}

const desktop = await Desktop.start();
let session;
try {
  const driver = await desktop.driver();
  session = await driver.session([]);
  await session.execute(WATCH_INPUT);
  // Text after the signature: no cross-reference table or object the engine
  // can use, so it searches the whole file.
  const path = join(desktop.home, "not-really.pdf");
  const fd = openSync(path, "w");
  writeSync(fd, "%PDF-1.7\n");
  const block = Buffer.alloc(1 << 20, "0 obj stream endstream endobj\n");
  for (let i = 0; i < FILE_MB; i++) writeSync(fd, block);
  closeSync(fd);
  const args = { path, password: null };

  const idle = [];
  let pressed = 0;
  for (let i = 0; i < IDLE_PRESSES; i++) {
    idle.push((await press(session, pressed++)).latency);
    await sleep(PRESS_GAP_MS);
  }

  // Not waited for: while the window is blocked, WebDriver's own answer is too.
  const started = session.execute(START_COMMANDS, COMMANDS, args);
  const presses = [];
  for (;;) {
    presses.push(await press(session, pressed++));
    await started;
    const state = await session.execute("return window.__commands;");
    if (state.failure) throw new Error(`open_document: ${state.failure}`);
    if (!state.ended) {
      await sleep(PRESS_GAP_MS);
      continue;
    }
    // Only presses sent while the commands were running count.
    const during = presses.filter((p) => p.sent >= state.started && p.sent < state.ended).map((p) => p.latency);
    const command = median(state.durations);
    const floor = median(idle);
    console.log(
      `shell responsiveness: key press to next frame while open_document reads a ${FILE_MB} MB file that only ` +
        `starts like a PDF, ${COMMANDS} back to back${quick ? " (quick)" : ""}`,
    );
    console.log(`  command's own time (median)  ${ms(command)}`);
    console.log(`  floor: idle input to paint   ${ms(floor)}   (median of ${idle.length}, WebDriver's own way included)`);
    if (during.length === 0) {
      console.log("  no key press fell inside the commands");
    } else {
      const worst = Math.max(...during);
      console.log(`  input to paint, median       ${ms(median(during))}   (${during.length} presses)`);
      console.log(`  input to paint, worst        ${ms(worst)}   target < ${TARGET_MS} ms: ${worst < TARGET_MS ? "met" : "MISSED"}`);
      console.log(`  worst above the floor        ${ms(worst - floor)}`);
      console.log(`  worst / command time         ${(worst / Math.max(command, 0.001)).toFixed(2).padStart(7)}`);
      if (!quick && worst >= TARGET_MS) process.exitCode = 1;
    }
    break;
  }
} finally {
  await session?.close();
  await desktop.stop();
}
