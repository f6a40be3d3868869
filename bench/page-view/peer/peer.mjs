// The peer of the page benchmarks: PDF.js as its own viewer runs it, in a
// plain web view: one worker kept for the session (its script cached by the
// browser), PDFViewer with its link service and find controller, pages at
// page width. The benchmarks call window.peer over WebDriver; a page opened
// with ?file=URL opens that document at once (a cold start).
import * as pdfjs from "/pdfjs/build/pdf.min.mjs";

globalThis.pdfjsLib = pdfjs;
const { EventBus, PDFFindController, PDFLinkService, PDFViewer } = await import("/pdfjs/web/pdf_viewer.mjs");

const started = performance.now();
pdfjs.GlobalWorkerOptions.workerPort = new Worker("/pdfjs/build/pdf.worker.min.mjs", { type: "module" });
const container = document.getElementById("viewerContainer");
const eventBus = new EventBus();
const linkService = new PDFLinkService({ eventBus });
const findController = new PDFFindController({ eventBus, linkService });
const viewer = new PDFViewer({
  container,
  eventBus,
  linkService,
  findController,
});
linkService.setViewer(viewer);
eventBus.on("pagesinit", () => (viewer.currentScaleValue = "page-width"));
let task = null;

const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
/** Resolves with the time of the first "pagerendered" of page `n` from now on. */
const rendered = (n) =>
  new Promise((done) => {
    const on = (event) => {
      if (event.pageNumber !== n || event.cssTransform) return;
      eventBus.off("pagerendered", on);
      done(performance.now());
    };
    eventBus.on("pagerendered", on);
  });

/** Resolves once two frames in a row were drawn with no page of the viewer rendering (running or paused). */
async function idle() {
  const busy = () => viewer._pages.some((view) => view.renderingState === 1 || view.renderingState === 2);
  for (let quiet = 0; quiet < 2;) {
    await frame();
    quiet = busy() ? 0 : quiet + 1;
  }
}

/** Resolves when page `n`'s text layer is next rendered. */
const textRendered = (n) =>
  new Promise((done) => {
    const on = (event) => {
      if (event.pageNumber !== n) return;
      eventBus.off("textlayerrendered", on);
      done();
    };
    eventBus.on("textlayerrendered", on);
  });

/** Frame gaps from now until `stop()`: [longest, count over 50 ms]. */
function watchFrames() {
  const gaps = [];
  let last = performance.now();
  let on = true;
  const tick = () => {
    const now = performance.now();
    gaps.push(now - last);
    last = now;
    if (on) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  return () => {
    on = false;
    return {
      worst: Math.max(0, ...gaps),
      long: gaps.filter((gap) => gap > 50).length,
    };
  };
}

async function open(url) {
  if (task) {
    viewer.setDocument(null);
    linkService.setDocument(null);
    await task.destroy();
  }
  task = pdfjs.getDocument({
    url,
    cMapUrl: "/pdfjs/cmaps/",
    cMapPacked: true,
    standardFontDataUrl: "/pdfjs/standard_fonts/",
  });
  const doc = await task.promise;
  viewer.setDocument(doc);
  linkService.setDocument(doc, null);
  return doc;
}

/**
 * Every page on screen shows pixels of its size on screen over its whole
 * visible part (its canvas, or its detailed canvas covering what shows), not
 * a canvas of another size stretched to it: the zoom benchmark's test for ours.
 */
function sharp() {
  const v = container.getBoundingClientRect();
  const pages = [...container.querySelectorAll(".page")];
  // A page's picture area: inside its border, where its canvases lie.
  const area = (page) => (page.querySelector(".canvasWrapper") ?? page).getBoundingClientRect();
  return pages.some((page) => {
    const pb = area(page);
    return pb.bottom > v.top && pb.top < v.bottom;
  }) && pages.every((page) => {
    const pb = area(page);
    if (pb.bottom <= v.top || pb.top >= v.bottom || pb.right <= v.left || pb.left >= v.right) return true;
    const shows = {
      left: Math.max(pb.left, v.left),
      right: Math.min(pb.right, v.right),
      top: Math.max(pb.top, v.top),
      bottom: Math.min(pb.bottom, v.bottom),
    };
    return [...page.querySelectorAll(".canvasWrapper canvas")].some((c) => {
      if (c.hidden || !c.isConnected || getComputedStyle(c).visibility === "hidden") return false;
      const b = c.getBoundingClientRect();
      if (Math.abs(c.width - b.width * devicePixelRatio) > 2) return false;
      return b.left <= shows.left + 1 && b.right >= shows.right - 1 && b.top <= shows.top + 1 && b.bottom >= shows.bottom - 1;
    });
  });
}

window.peer = {
  /** The answer of the last started call: null while it runs, then its value or {thrown}. */
  answer: null,
  /** Starts `window.peer[name](...args)`; its answer lands in `answer` (WebDriver calls time out after 30 s). */
  start(name, ...args) {
    this.answer = null;
    this[name](...args).then(
      (value) => (this.answer = { value }),
      (error) => (this.answer = { thrown: String(error?.stack ?? error) }),
    );
  },
  /** The viewer's width in CSS pixels (the benchmark gives it ours). */
  async setWidth(width) {
    container.style.width = `${width}px`;
    await frame();
    return container.clientWidth;
  },
  /** Opens the document in the running viewer: ms until page 1 is painted, and its width. */
  async open(url) {
    const t0 = performance.now();
    const painted = rendered(1);
    const doc = await open(url);
    const drawn = (await painted) - t0;
    return { drawn, pages: doc.numPages, width: viewer.getPageView(0).width };
  },
  /**
   * From an idle viewer, goes to the last page: ms until it is painted, and
   * the frames until the viewer is idle again with the page's text layer.
   */
  async jumpToLast() {
    await idle();
    const last = viewer.pagesCount;
    const frames = watchFrames();
    const t0 = performance.now();
    const painted = rendered(last);
    const text = textRendered(last);
    viewer.currentPageNumber = last;
    const drawn = (await painted) - t0;
    await text;
    await idle();
    return { drawn, last, ...frames() };
  },
  /**
   * Types `query` into the find bar as its last key: ms until every page is
   * searched, the matches counted, and the first match gone to and marked on
   * its page (PDF.js waits 250 ms for typing to settle first, as the panel does).
   */
  async find(query) {
    const state = { source: null, type: "", caseSensitive: false, entireWord: false, highlightAll: true };
    // Typed on a settled viewer (the last search's page drawn), as ours is.
    for (const limit = performance.now() + 120000; ;) {
      const visible = viewer._getVisiblePages().views;
      if (visible.length > 0 && visible.every(({ view }) => view.renderingState === 3)) break;
      if (performance.now() > limit) throw new Error("the viewer never settled");
      await new Promise((done) => setTimeout(done, 1));
    }
    // The field emptied first, as the benchmark does with ours, and the emptied
    // search settled (its typing pause over, nothing left marked).
    eventBus.dispatch("find", { ...state, query: "", findPrevious: false, matchDiacritics: false });
    for (const limit = performance.now() + 60000; ;) {
      if (performance.now() > limit) throw new Error("the emptied find bar never settled");
      await new Promise((done) => setTimeout(done, 1));
      if (findController._findTimeout || findController._dirtyMatch) continue;
      if (!container.querySelector(".textLayer .highlight")) break;
    }
    // The answer is seen when it changes, not by polling alone (timers fire
    // 4 ms apart at best): the find controller's count and state events, as
    // its find bar hears them (once, when every page is searched), and the
    // marks put in the viewer's text layers; a poll stays behind them in
    // case neither tells. Each look is cheap while pages are still searched.
    const pages = viewer.pagesCount;
    let total = -1;
    const answered = () => {
      // Until the typing pause ends, the matches shown are the last query's.
      if (findController._findTimeout || findController._dirtyMatch) return false;
      if (findController._pendingFindMatches.size > 0) return false;
      const matches = findController.pageMatches;
      const all = matches.length === pages && [...Array(pages).keys()].every((i) => matches[i] !== undefined);
      if (!all) return false;
      total = matches.reduce((sum, m) => sum + m.length, 0);
      // The match the find bar went to, marked on its page (as ours shows its first hit).
      const selected = findController.selected.pageIdx;
      return (
        total === 0 ||
        (selected >= 0 &&
          !!container.querySelector(`.page[data-page-number="${selected + 1}"] .textLayer .highlight.selected`))
      );
    };
    let seenAt = null;
    const look = () => {
      if (seenAt === null && answered()) seenAt = performance.now();
    };
    const events = ["updatefindmatchescount", "updatefindcontrolstate"];
    for (const name of events) eventBus.on(name, look);
    const marks = new MutationObserver(look);
    marks.observe(container, { subtree: true, childList: true, attributes: true, attributeFilter: ["class"] });
    const t0 = performance.now();
    eventBus.dispatch("find", { ...state, query, findPrevious: false, matchDiacritics: false });
    try {
      for (;;) {
        await new Promise((done) => setTimeout(done, 1));
        // The find bar's count is updated as each page's matches are found.
        if (seenAt !== null || answered()) {
          return { time: (seenAt ?? performance.now()) - t0, total, polled: seenAt === null };
        }
      }
    } finally {
      marks.disconnect();
      for (const name of events) eventBus.off(name, look);
    }
  },
  /** The viewer's scrolling box, as the benchmark scrolls it: `width` x `height` CSS pixels. */
  async setSize(width, height) {
    container.style.width = `${width}px`;
    container.style.height = `${height}px`;
    container.style.bottom = "auto";
    await frame();
    return { width: container.clientWidth, height: container.clientHeight };
  },
  /** Zoom as the viewer's zoom box sets it ("page-width" or a scale). */
  async zoom(value) {
    viewer.currentScaleValue = String(value);
    await frame();
    return viewer.currentScale;
  },
  /**
   * Zooms to `scale` as the zoom box sets it: ms until every page on screen
   * is sharp at it (`drawn`: the benchmark's test for ours, see `sharp`), ms
   * until the viewer counts every page on screen as rendered (`rendered`: a
   * page shown large counts once its reduced canvas is stretched to the new
   * size, before its detailed part is drawn), and the frames meanwhile.
   */
  async zoomTo(scale) {
    await frame();
    const frames = watchFrames();
    const t0 = performance.now();
    viewer.currentScaleValue = String(scale);
    let drawn = -1;
    let rendered = -1;
    while (performance.now() - t0 < 30000) {
      await new Promise((done) => setTimeout(done, 4));
      const visible = viewer._getVisiblePages().views.map(({ view }) => view);
      if (rendered < 0 && visible.length > 0 && visible.every((view) => view.renderingState === 3)) {
        rendered = performance.now() - t0;
      }
      if (sharp()) {
        drawn = performance.now() - t0;
        break;
      }
    }
    await new Promise((done) => setTimeout(done, 300));
    return { drawn, rendered, scale: viewer.currentScale, ...frames() };
  },
  /** Goes to page `n` at the top of the view and waits until it is painted. */
  /** Resolves once the viewer renders nothing (ms waited). */
  async settle() {
    const t0 = performance.now();
    await idle();
    return performance.now() - t0;
  },
  async show(n) {
    const painted = rendered(n);
    viewer.currentPageNumber = n;
    const t0 = performance.now();
    await Promise.race([painted, new Promise((done) => setTimeout(done, 20000))]);
    return performance.now() - t0;
  },
  /**
   * Scrolls `frames` frames by `step` pixels a frame, as the page view's
   * benchmark scrolls ours: dropped frames, frames over 50 ms, the worst gap,
   * then ms until every page on screen is painted at the zoom shown.
   */
  async scroll(frames, step) {
    const gaps = [];
    let last = performance.now();
    for (let i = 0; i < frames; i++) {
      await frame();
      const now = performance.now();
      gaps.push(now - last);
      last = now;
      container.scrollTop += step;
    }
    const stopped = performance.now();
    let sharp = -1;
    while (performance.now() - stopped < 30000) {
      const visible = viewer._getVisiblePages().views.map(({ view }) => view);
      if (visible.every((view) => view.renderingState === 3)) {
        sharp = performance.now() - stopped;
        break;
      }
      await new Promise((done) => setTimeout(done, 4));
    }
    const period = 1000 / 60;
    gaps.shift();
    return {
      frames: gaps.length,
      dropped: gaps.reduce((sum, gap) => sum + (gap > 1.5 * period ? Math.round(gap / period) - 1 : 0), 0),
      long: gaps.filter((gap) => gap > 50).length,
      worst: Math.max(...gaps),
      sharp,
    };
  },
  /** With the document open: every page drawn `width` pixels wide, one after another, ms. */
  async thumbnails(width) {
    const doc = await task.promise;
    const into = document.getElementById("thumbs");
    into.replaceChildren();
    const t0 = performance.now();
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await doc.getPage(n);
      const unit = page.getViewport({ scale: 1 });
      const viewport = page.getViewport({ scale: width / unit.width });
      const canvas = document.createElement("canvas");
      canvas.width = Math.round(viewport.width);
      canvas.height = Math.round(viewport.height);
      into.append(canvas);
      await page.render({
        canvas,
        canvasContext: canvas.getContext("2d"),
        viewport,
      }).promise;
    }
    const all = performance.now() - t0;
    into.replaceChildren();
    return { all, pages: doc.numPages };
  },
};

// A cold start: the document named in the address opens at once; the time
// page 1 is painted is kept for the benchmark (a wall-clock time).
const params = new URLSearchParams(location.search);
const file = params.get("file");
if (params.get("width")) container.style.width = `${params.get("width")}px`;
if (file) {
  const painted = rendered(1);
  open(file).then(async () => {
    await painted;
    window.peer.coldPainted = Date.now();
    window.peer.sinceScript = performance.now() - started;
  });
}
