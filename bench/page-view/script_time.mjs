// Our page's own script time, frame by frame (page code, as strings: see
// in_page.mjs). Every way into the page's script is timed from the moment it
// is installed: the callbacks it hands the web engine (event listeners,
// timers, frame callbacks, observers, message ports), the calls the shell's
// helper makes into the bridge, and the answers of the engine's promises the
// page awaits (fetch and its bodies, decoded pictures), which resolve through
// a timed step. React's scheduler set its message port up before any of
// this, but the first thing each of its tasks does is read the clock
// (performance.now), which is timed too. A stretch of script runs from its
// way in to the end of the microtasks it leaves (a chain of marker
// microtasks follows them until a dozen pass with nothing of ours between).
// The bench's own frame loop reads the plain clock and frame callback
// (window.__scriptTime.plainNow / plainFrame), so it is not counted.

/** Installs the timing once; stretches are kept while window.__scriptTime.on. */
export const SCRIPT_TIME = `
  if (!window.__scriptTime) {
    const plainNow = performance.now.bind(performance);
    const plainFrame = window.requestAnimationFrame.bind(window);
    const plainMicrotask = window.queueMicrotask.bind(window);
    const st = (window.__scriptTime = { on: false, stretches: [], openers: [], marks: 0, plainNow, plainFrame, plainMicrotask });
    const LINKS = 12;
    let open = false;
    let start = 0;
    let opener = "";
    let activity = 0;
    const link = (left, seen) => {
      if (activity !== seen) left = LINKS;
      if (left > 0) {
        const now = activity;
        plainMicrotask(() => link(left - 1, now));
        return;
      }
      open = false;
      if (st.on) {
        st.stretches.push(start, plainNow());
        st.openers.push(opener);
      }
    };
    // Script the WebDriver runs in the page (the bench asking for its answers) is not the page's.
    const fromDriver = () => new Error().stack.includes("evaluateJavaScriptFunction");
    // \`way\`: the way in that opened a stretch (its kind of callback, or a
    // call: then the page's script had entered by a way not timed).
    const mark = (way, call = false) => {
      if (!open && call && fromDriver()) return;
      activity += 1;
      if (st.on) st.marks += 1;
      if (open) return;
      open = true;
      opener = way;
      start = plainNow();
      const now = activity;
      plainMicrotask(() => link(LINKS, now));
    };
    st.mark = mark;
    const timed = (fn, way) =>
      typeof fn !== "function"
        ? fn
        : function (...args) {
            mark(way ?? (args[0] instanceof Event ? args[0].type + " listener" : "callback"));
            return fn.apply(this, args);
          };
    // Listeners: one timed wrapper per function, so removing it still works.
    const wrappers = new WeakMap();
    const wrapperOf = (fn) => {
      if (typeof fn !== "function") return fn;
      if (!wrappers.has(fn)) wrappers.set(fn, timed(fn));
      return wrappers.get(fn);
    };
    const add = EventTarget.prototype.addEventListener;
    const remove = EventTarget.prototype.removeEventListener;
    EventTarget.prototype.addEventListener = function (type, fn, options) { return add.call(this, type, wrapperOf(fn), options); };
    EventTarget.prototype.removeEventListener = function (type, fn, options) { return remove.call(this, type, wrapperOf(fn), options); };
    const handler = Object.getOwnPropertyDescriptor(MessagePort.prototype, "onmessage");
    Object.defineProperty(MessagePort.prototype, "onmessage", {
      configurable: true,
      get() { return handler.get.call(this); },
      set(fn) { handler.set.call(this, timed(fn, "message port")); },
    });
    // Callbacks handed over by the page (not by the WebDriver's script).
    const handed = (plain, way, kind) =>
      function (fn, ...rest) {
        if (fromDriver()) return plain.call(window, fn, ...rest);
        mark(way);
        return plain.call(window, timed(fn, kind), ...rest);
      };
    window.setTimeout = handed(window.setTimeout, "setTimeout call", "timer");
    window.setInterval = handed(window.setInterval, "setInterval call", "timer");
    window.requestAnimationFrame = handed(plainFrame, "requestAnimationFrame call", "frame callback");
    window.queueMicrotask = handed(plainMicrotask, "queueMicrotask call", "microtask");
    for (const name of ["ResizeObserver", "MutationObserver", "IntersectionObserver"]) {
      const Plain = window[name];
      if (!Plain) continue;
      window[name] = class extends Plain { constructor(fn, ...rest) { super(timed(fn, name), ...rest); } };
    }
    performance.now = () => {
      mark("clock read", true);
      return plainNow();
    };
    // The engine's answers: the page's code after the await runs right after the timed step.
    const settle = (promise, way) => new Promise((ok, fail) => promise.then((v) => { mark(way); ok(v); }, (e) => { mark(way); fail(e); }));
    const answered = (owner, name) => {
      const plain = owner[name];
      if (typeof plain !== "function") return;
      owner[name] = function (...args) {
        if (fromDriver()) return plain.apply(this, args);
        mark(name + " call");
        return settle(plain.apply(this, args), name + " answer");
      };
    };
    answered(window, "fetch");
    for (const name of ["arrayBuffer", "text", "json", "blob"]) answered(Response.prototype, name);
    for (const name of ["arrayBuffer", "text"]) answered(Blob.prototype, name);
    answered(window, "createImageBitmap");
    answered(HTMLImageElement.prototype, "decode");
    // The shell's helper calls into the bridge by name each time.
    const bridge = window.__TAVORIN_BRIDGE__;
    for (const name of Object.keys(bridge ?? {})) bridge[name] = timed(bridge[name], "bridge " + name);
  }
  return 1;`;

/** Starts keeping stretches (and the page's own probe spans beside them). */
export const SCRIPT_TIME_START = `
  const st = window.__scriptTime;
  st.stretches = [];
  st.openers = [];
  st.marks = 0;
  window.__probe = [];
  st.on = true;
  return 1;`;

/**
 * Stops keeping stretches and sums them over the frames the scroll took
 * (window.__scrollFrames, each frame's callback time): the longest stretch,
 * the most script in one frame, frames with over `limit` ms of it, the
 * probe's spans inside stretches, and the timing's own cost (its steps timed
 * in the page, times how many ran).
 */
export const SCRIPT_TIME_SUMMARY = (limit) => `
  const st = window.__scriptTime;
  st.on = false;
  const spans = window.__probe ?? [];
  window.__probe = undefined;
  const at = window.__scrollFrames;
  const s = st.stretches;
  const perFrame = [];
  let longest = 0;
  let longestBy = "";
  for (let i = 1; i < at.length; i++) {
    let sum = 0;
    for (let k = 0; k < s.length; k += 2) {
      const from = Math.max(s[k], at[i - 1]);
      const to = Math.min(s[k + 1], at[i]);
      if (to > from) sum += to - from;
      if (s[k] >= at[i - 1] && s[k] < at[i] && s[k + 1] - s[k] > longest) {
        longest = s[k + 1] - s[k];
        longestBy = st.openers[k / 2];
      }
    }
    perFrame.push(sum);
  }
  const inside = spans.filter((p) => { for (let k = 0; k < s.length; k += 2) if (p.start >= s[k] && p.end <= s[k + 1]) return true; return false; }).length;
  // The timing's own cost: a timed step, and a stretch's chain of markers.
  // (a mark, a stretch's chain of markers, and the look at the caller that
  // tells the WebDriver's script apart, paid at most once a stretch).
  const N = 100000;
  let t0 = st.plainNow();
  for (let i = 0; i < N; i++) st.mark("cost");
  const perMark = (st.plainNow() - t0) / N;
  t0 = st.plainNow();
  await new Promise((done) => { let left = N; const next = () => (--left > 0 ? st.plainMicrotask(next) : done()); st.plainMicrotask(next); });
  const perLink = (st.plainNow() - t0) / N;
  t0 = st.plainNow();
  let depth = 0;
  for (let i = 0; i < N / 10; i++) depth += new Error().stack.length;
  const perLook = (st.plainNow() - t0) / (N / 10);
  const stretches = s.length / 2;
  const own = st.marks * perMark + stretches * (13 * perLink + perLook);
  return {
    frames: perFrame.length,
    longest,
    longestBy,
    most: Math.max(0, ...perFrame),
    total: perFrame.reduce((a, b) => a + b, 0),
    over: perFrame.filter((t) => t > ${limit}).length,
    spans: spans.length,
    inside,
    stretches,
    own,
  };`;
