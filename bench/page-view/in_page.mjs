// Code the page view benchmark runs inside the page (strings: WebDriver sends
// them as function bodies; the page's security policy refuses code made from
// strings at run time, so every condition is inlined).
import { limit as limitFor } from "../../tests/e2e/harness.mjs";

/** The fetch requests of the view's render commands, by page index, from now on (window.__renders). */
export const COUNT_RENDERS = `
  window.__renders = [];
  if (!window.__plainFetch) {
    window.__plainFetch = window.fetch;
    window.fetch = (url, init) => {
      if (/render_(page|region)/.test(String(url))) {
        // Pictures of the view only: the side column's thumbnails are narrower.
        try { const body = JSON.parse(init.body); if (!(body.width < 400)) window.__renders.push(body.index); } catch {}
      }
      return window.__plainFetch(url, init);
    };
  }
  return 1;`;

/**
 * Starts counting the page's requests to the application (window.__ipc):
 * those in flight, and the frame in which the last one started or ended
 * (window.__ipc.frames counts the frames drawn since).
 */
export const WATCH_IPC = `
  if (!window.__ipc) {
    const ipc = (window.__ipc = { pending: 0, frames: 0, lastFrame: 0 });
    // The plain frame callback, kept: the bench's own loop is no script of the page's.
    const frame = requestAnimationFrame.bind(window);
    const count = () => { ipc.frames += 1; frame(count); };
    frame(count);
    const plain = window.fetch;
    window.fetch = (url, init) => {
      if (!String(url).startsWith("ipc:")) return plain(url, init);
      ipc.pending += 1;
      ipc.lastFrame = ipc.frames;
      const answer = plain(url, init);
      const done = () => { ipc.pending -= 1; ipc.lastFrame = ipc.frames; };
      answer.then(done, done);
      return answer;
    };
  }
  return 1;`;

/**
 * A condition (after WATCH_IPC): the page is idle, nothing asked of the
 * application and nothing answered for two frames drawn since.
 */
export const IDLE = `const ipc = window.__ipc; return ipc.pending === 0 && ipc.frames - ipc.lastFrame >= 2;`;

/**
 * An expression that polls every 4 ms until `condition` (statements returning
 * a truth) holds; it yields the ms since `since` (a page expression), or -1
 * after `limit` ms (generous: a loaded machine is slow, and the figure tells).
 */
export const waitUntil = (since, condition, limit = limitFor(120_000)) => `await (async () => {
    for (;;) {
      if ((() => { ${condition} })()) return performance.now() - (${since});
      if (performance.now() - (${since}) > ${limit}) return -1;
      await new Promise((done) => setTimeout(done, 4));
    }
  })()`;

/** A condition: page n (from 1) has its picture drawn. */
export const drawn = (n) =>
  `return !!document.querySelector('.page-cell[data-page="' + (${n}) + '"] .page-paper:not(.busy)')`;

/** A condition: every page box inside the scrolling view is drawn. */
export const VISIBLE_DRAWN = `const v = document.querySelector(".page-scroll").getBoundingClientRect();
  return [...document.querySelectorAll(".page-paper")]
    .filter((p) => { const r = p.getBoundingClientRect(); return r.bottom > v.top && r.top < v.bottom; })
    .every((p) => !p.classList.contains("busy"));`;

/**
 * Starts recording which pages are mounted and which are on screen (inside the
 * scrolling view), frame by frame, until window.__seen.stop() is called.
 */
export const WATCH_PAGES = `
  const mounted = new Set();
  const shown = new Set();
  const view = document.querySelector(".page-scroll");
  let on = true;
  const look = () => {
    const v = view.getBoundingClientRect();
    for (const cell of document.querySelectorAll(".page-cell")) {
      const index = Number(cell.dataset.page) - 1;
      mounted.add(index);
      const r = cell.querySelector(".page-paper")?.getBoundingClientRect();
      if (r && r.bottom > v.top && r.top < v.bottom && r.right > v.left && r.left < v.right) shown.add(index);
    }
    if (on) requestAnimationFrame(look);
  };
  look();
  window.__seen = { mounted, shown, stop: () => { on = false; look(); } };
  return 1;`;

/**
 * Scrolls the page view `frames` frames by `step` pixels per frame, then
 * waits until what is on screen is drawn. Frame intervals over 1.5 frames
 * count as dropped frames (each whole missed frame once). The frames' times
 * are left in window.__scrollFrames.
 */
export const SCROLL = (frames, step, selector = ".page-scroll") => `
  const view = document.querySelector("${selector}");
  // The plain clock and frame callback where the page's script is timed (script_time.mjs).
  const timing = window.__scriptTime;
  const clock = timing ? timing.plainNow : () => performance.now();
  const nextFrame = timing ? timing.plainFrame : (done) => requestAnimationFrame(done);
  const gaps = [];
  const at = [];
  let last = clock();
  for (let i = 0; i < ${frames}; i++) {
    await new Promise((done) => nextFrame(done));
    const now = clock();
    gaps.push(now - last);
    at.push(now);
    last = now;
    view.scrollTop += ${step};
  }
  window.__scrollFrames = at;
  const stopped = performance.now();
  const sharp = ${selector === ".page-scroll" ? waitUntil("stopped", VISIBLE_DRAWN) : 0};
  const frame = 1000 / 60;
  gaps.shift();
  return {
    frames: gaps.length,
    dropped: gaps.reduce((sum, gap) => sum + (gap > 1.5 * frame ? Math.round(gap / frame) - 1 : 0), 0),
    long: gaps.filter((gap) => gap > 50).length,
    worst: Math.max(...gaps),
    sharp,
  };`;

/** A blank scrolling view over the whole window (the floor of scrolling): made, or removed when `on` is false. */
export const BLANK_VIEW = (on) => `
  document.querySelector(".bench-blank")?.remove();
  if (${on}) {
    const blank = document.createElement("div");
    blank.className = "bench-blank";
    blank.style.cssText = "position: fixed; inset: 0; overflow: auto; background: #eee; z-index: 100000";
    blank.innerHTML = '<div style="height: 200000px; background: linear-gradient(#fff, #ccc)"></div>';
    document.body.append(blank);
  }
  return 1;`;

/**
 * The blank view (BLANK_VIEW) jumped from its top to its end: the longest
 * of the frames until it has painted the new place (ms).
 */
export const BLANK_JUMP = `
  const view = document.querySelector(".bench-blank");
  await new Promise((done) => requestAnimationFrame(done));
  let last = performance.now();
  let worst = 0;
  view.scrollTop = view.scrollHeight;
  for (let i = 0; i < 6; i++) {
    await new Promise((done) => requestAnimationFrame(done));
    const now = performance.now();
    worst = Math.max(worst, now - last);
    last = now;
  }
  return worst;`;
