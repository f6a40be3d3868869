// The page view in the real window: documents drawn by the backend, the
// text layer over them, only the pages near the view mounted, Ctrl+wheel
// zooming the pages and not the web view, and search marks over the same
// words as the text on a page with its own rotation. It uses the page's test
// stage (src/testing/viewHarness/), built apart from the application's page
// and run in the real window in the page's place.
// Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { spawnSync } from "node:child_process";
import { Desktop, FIXTURES, ROOT, waitFor } from "./harness.mjs";
import { doubleClick } from "./pageActions.mjs";

const SCREENS = join(ROOT, "build/e2e-screens");
const HARNESS = join(ROOT, "build/view-harness");

let desktop;
let driver;
let session;
before(async () => {
  const built = spawnSync(join(ROOT, "scripts/build-view-harness"), [HARNESS], { stdio: "inherit" });
  if (built.status !== 0) throw new Error(`the view harness did not build (${built.status ?? built.error})`);
  desktop = await Desktop.start();
  driver = await desktop.driver();
  session = await driver.session([]);
  // The page is shown first (its style sheet stays for the stage), then the
  // stage's script takes the shell's calls over and puts itself in its place.
  await session.waitFor(`return !!document.querySelector("#root > *")`);
  await session.execute(`${readFileSync(join(HARNESS, "view-harness.js"), "utf8")}\nreturn 1;`);
  await session.waitFor("return !!window.__TAVORIN_VIEW_HARNESS__");
});
after(async () => {
  await session?.close();
  await desktop?.stop();
});

async function screenshot(name) {
  const png = await session.command("GET", "/screenshot");
  mkdirSync(SCREENS, { recursive: true });
  writeFileSync(join(SCREENS, `${name}.png`), Buffer.from(png, "base64"));
}

// Turns the wheel `clicks` notches (positive: up) with Control held at a point of the window.
function ctrlWheel(x, y, clicks) {
  const tool = join(ROOT, "build/bin/e2e-ctrl-wheel");
  const result = spawnSync(tool, ["TavorinPDF", String(x), String(y), String(clicks)], { env: desktop.env });
  if (result.status !== 0 || result.error) throw new Error(`e2e-ctrl-wheel failed (${result.status})`);
}

// Calls the stage's function `call`; the last of `arguments` is WebDriver's callback, not an argument.
const harness = (call, ...args) =>
  session.run(`return await window.__TAVORIN_VIEW_HARNESS__.${call}(...[...arguments].slice(0, -1));`, ...args);

// Counts the base canvas's pixels that are not near-white: a drawn page has ink.
const INKED_PIXELS = `
  const canvas = document.querySelector('.page-cell[data-page="' + arguments[0] + '"] .page-base');
  if (!canvas || canvas.width < 2) return 0;
  const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  let ink = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] < 160 && data[i + 3] > 0) ink += 1;
  return ink;`;

async function waitDrawn(page = 1) {
  await session.waitFor(`return document.querySelector('.page-cell[data-page="${page}"] .page-paper:not(.busy)') !== null`);
}

// The 4-page fixture with /Rotate 90 on its first page.
async function turnedFixture() {
  const turned = join(desktop.home, "turned.pdf");
  const qpdf = spawnSync("qpdf", ["--rotate=+90:1", join(FIXTURES, "pdflatex-4-pages.pdf"), turned]);
  assert.equal(qpdf.status, 0, String(qpdf.stderr));
  return turned;
}

// The screen boxes of page 1's active search mark and of `word` in its text layer.
const markAndWord = (word) =>
  session.execute(`
    const cell = document.querySelector('.page-cell[data-page="1"]');
    const mark = cell.querySelector(".search-mark.active").getBoundingClientRect();
    const span = [...cell.querySelectorAll(".text-layer span")].find((s) => s.textContent.includes(arguments[0]));
    const range = document.createRange();
    const node = span.firstChild;
    const at = node.textContent.indexOf(arguments[0]);
    range.setStart(node, at);
    range.setEnd(node, at + arguments[0].length);
    const word = range.getBoundingClientRect();
    const box = (r) => ({ x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height });
    return { mark: box(mark), word: box(word) };`, word);

// The mark and the word lie on the same line; along it the layer's run is set
// in another font, so a word inside a run may drift a little, but the two
// boxes cover mostly the same stretch. On a page turned a quarter lines run
// down the screen.
function assertLinedUp(boxes, turnedPage, what = "") {
  const { mark, word } = boxes;
  const message = `${what} ${JSON.stringify(boxes)}`;
  const [across, along, length] = turnedPage ? ["x", "y", "h"] : ["y", "x", "w"];
  const thickness = turnedPage ? "w" : "h";
  assert.ok(mark[length] > mark[thickness] && word[length] > word[thickness], message);
  assert.ok(Math.abs(mark[across] - word[across]) <= 0.5 * mark[thickness], message);
  const overlap =
    Math.min(mark[along] + mark[length] / 2, word[along] + word[length] / 2) -
    Math.max(mark[along] - mark[length] / 2, word[along] - word[length] / 2);
  assert.ok(overlap >= 0.6 * mark[length], message);
}

describe("the page view in the window", () => {
  it("draws a document's first page and lays its text over it", async () => {
    await harness("open", join(FIXTURES, "minimal-document.pdf"));
    await waitDrawn(1);
    assert.ok((await session.execute(INKED_PIXELS, 1)) > 500, "page 1 has ink");
    await session.waitFor(`return !!document.querySelector('.page-cell[data-page="1"] .text-layer span')`);
    const text = await session.execute(`return document.querySelector('.page-cell[data-page="1"] .text-layer').textContent`);
    assert.match(text, /Lorem ipsum dolor sit amet, consetetur sadipscing elitr/);
    // Selecting the layer's text reads with its lines.
    const copied = await session.execute(`
      const layer = document.querySelector('.page-cell[data-page="1"] .text-layer');
      const range = document.createRange();
      range.selectNodeContents(layer);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      const native = getSelection().toString();
      let copied = null;
      layer.addEventListener("copy", (e) => { copied = e.defaultPrevented; }, { once: true });
      document.execCommand("copy");
      getSelection().removeAllRanges();
      return { native, prevented: copied };`);
    assert.match(copied.native, /nonumy eirmod\s*\ntempor invidunt/);
    await screenshot("page-view-first-page");
    assert.deepEqual(await session.execute("return window.__errors"), []);
  });

  it("mounts only the pages near the view of a 100-page document", async () => {
    await harness("openSample");
    await waitDrawn(1);
    const mounted = () => session.execute(`return [...document.querySelectorAll(".page-cell")].map((c) => Number(c.dataset.page))`);
    const atTop = await mounted();
    assert.equal(atTop[0], 1);
    assert.ok(atTop.length <= 4, `mounted at the top: ${atTop}`);
    // A scroll made by a script is reported at the next frame: the view follows it then.
    await session.execute(`const s = document.querySelector(".page-scroll"); s.scrollTop = s.scrollHeight / 2; return 1;`);
    await session.waitFor(`const pages = [...document.querySelectorAll(".page-cell")].map((c) => Number(c.dataset.page));
      return !pages.includes(1) && (pages.includes(50) || pages.includes(51));`);
    const middle = await mounted();
    assert.ok(middle.length <= 5, `mounted in the middle: ${middle}`);
    // The current page follows the scroll as well.
    const { current } = await session.waitFor(`const current = window.__TAVORIN_VIEW_HARNESS__.state().current; return current >= 48 && { current };`);
    assert.ok(current >= 48 && current <= 51, `current page ${current}`);
    const page = middle.find((p) => p >= 50);
    await waitDrawn(page);
    await screenshot("page-view-middle-of-sample");
  });

  it("shows each page's own pixels after scrolling away and back and after zooming, its picture's buffer used again", async () => {
    await harness("set", { zoom: "fit-width", current: 0 });
    await harness("openSample");
    await waitDrawn(1);
    // Each delivered buffer is noted (weakly): one seen before was used again.
    await session.execute(`
      if (!window.__deliveredBuffers) {
        window.__deliveredBuffers = new WeakSet();
        window.__buffersUsedAgain = 0;
        const bridge = window.__TAVORIN_BRIDGE__;
        const deliver = bridge.deliverRaw;
        bridge.deliverRaw = (id, buffer) => {
          if (window.__deliveredBuffers.has(buffer)) window.__buffersUsedAgain += 1;
          window.__deliveredBuffers.add(buffer);
          return deliver(id, buffer);
        };
      }
      return 1;`);
    // The page's canvas beside the backend's own picture of it at the same width, sent in the answer's body.
    const compare = (page) =>
      session.run(`
        const page = arguments[0];
        const canvas = document.querySelector('.page-cell[data-page="' + page + '"] .page-base');
        const shown = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        const docId = window.__TAVORIN_VIEW_HARNESS__.state().plan[0].source;
        window.__TAVORIN_HANDOFF__ = false;
        const asked = window.__TAVORIN__.invoke("render_page", { docId, index: page - 1, width: canvas.width });
        window.__TAVORIN_HANDOFF__ = true;
        const own = new Uint8Array(await asked, 8);
        let differ = own.length === shown.length ? 0 : -1;
        for (let i = 0; differ >= 0 && i < own.length; i++) if (own[i] !== shown[i]) differ += 1;
        return { page, width: canvas.width, differ };`, page);
    const show = async (page) => {
      await session.execute(`
        const view = document.querySelector(".page-scroll");
        const slot = document.querySelector('.page-slot:nth-child(' + arguments[0] + ')');
        view.scrollTop += slot.getBoundingClientRect().top - view.getBoundingClientRect().top;
        return 1;`, page);
      await waitDrawn(page);
      const seen = await compare(page);
      assert.equal(seen.differ, 0, `page ${page} as shown: ${JSON.stringify(seen)}`);
      return seen.width;
    };
    // Down past more pages than the kept pictures hold, then back to pages shown from what was kept or drawn again.
    const width = await show(1);
    for (let page = 2; page <= 14; page += 1) await show(page);
    for (const page of [12, 3, 1]) await show(page);
    const zoomTo = async (zoom) => {
      const paperWidth = `return document.querySelector(".page-paper").getBoundingClientRect().width`;
      const before = await session.execute(paperWidth);
      await harness("set", { zoom });
      await session.waitFor(`${paperWidth} !== ${before}`);
    };
    await zoomTo(1.5);
    for (const page of [3, 2, 1]) assert.notEqual(await show(page), width);
    await zoomTo("fit-width");
    for (const page of [1, 8, 9, 10, 2]) assert.equal(await show(page), width);
    assert.ok((await session.execute("return window.__buffersUsedAgain")) > 0, "no picture buffer was used again");
    assert.deepEqual(await session.execute("return window.__errors"), []);
  });

  it("lays the text out on the page the reader scrolls to, once scrolling pauses, and selects there", async () => {
    await harness("open", join(FIXTURES, "pdflatex-4-pages.pdf"));
    await waitDrawn(1);
    // Scrolled a step a frame, as the wheel scrolls, until page 3 fills the view's top.
    await session.run(`
      const view = document.querySelector(".page-scroll");
      const target = document.querySelector('.page-slot:nth-child(3)').getBoundingClientRect().top - view.getBoundingClientRect().top + view.scrollTop;
      while (view.scrollTop < target - 1) {
        await new Promise((done) => requestAnimationFrame(done));
        view.scrollTop = Math.min(target, view.scrollTop + 60);
      }
      return 1;`);
    await waitDrawn(3);
    await session.waitFor(`return !!document.querySelector('.page-cell[data-page="3"] .text-layer span')`);
    const selected = await session.execute(`
      const layer = document.querySelector('.page-cell[data-page="3"] .text-layer');
      const range = document.createRange();
      range.selectNodeContents(layer);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      const text = getSelection().toString();
      getSelection().removeAllRanges();
      return text;`);
    assert.match(selected, /how the letters are written/);
    assert.deepEqual(await session.execute("return window.__errors"), []);
  });

  it("zooms the pages, not the web view, on Ctrl+wheel", async () => {
    await harness("open", join(FIXTURES, "pdflatex-4-pages.pdf"));
    await harness("set", { zoom: 1 });
    await waitDrawn(1);
    const before = await session.execute(`return {
      width: document.querySelector(".page-paper").getBoundingClientRect().width,
      ratio: window.devicePixelRatio, scale: window.visualViewport.scale, inner: window.innerWidth }`);
    // A real wheel with Control held, through X and GTK (WebDriver's wheel carries no modifiers).
    const point = await session.execute(`const r = document.querySelector(".page-paper").getBoundingClientRect();
      return { x: Math.round(r.left + 200), y: Math.round(r.top + 200) }`);
    ctrlWheel(point.x, point.y, 3);
    const afterWheel = await session.waitFor(`const width = document.querySelector(".page-paper").getBoundingClientRect().width;
      return width > ${before.width} * 1.05 && { width, ratio: window.devicePixelRatio, scale: window.visualViewport.scale, inner: window.innerWidth }`);
    assert.equal(afterWheel.ratio, before.ratio);
    assert.equal(afterWheel.scale, before.scale);
    assert.equal(afterWheel.inner, before.inner);
    // Ctrl with "+" and "-" reach the page too; the view keeps its size.
    await session.execute(`window.__ctrlKeys = [];
      addEventListener("keydown", (e) => e.ctrlKey && window.__ctrlKeys.push(e.key), true); return 1;`);
    await session.command("POST", "/actions", {
      actions: [{ type: "key", id: "keys", actions: [{ type: "keyDown", value: "\uE009" }, { type: "keyDown", value: "=" }, { type: "keyUp", value: "=" }, { type: "keyUp", value: "\uE009" }] }],
    });
    await session.waitFor(`return window.__ctrlKeys.includes("=")`);
    await session.painted();
    assert.equal(await session.execute("return window.devicePixelRatio"), before.ratio);
    await screenshot("page-view-zoomed");
  });

  it("zoomed in to 400 %, shows the page in view through a sharp tile of its own ink over all that shows", async () => {
    await harness("open", join(FIXTURES, "pdflatex-4-pages.pdf"));
    await harness("set", { zoom: 1, current: 0 });
    await waitDrawn(1);
    await harness("set", { zoom: 4 });
    // The tile is the visible part's own pixels: as many as it is shown large,
    // over the whole part of the page on screen.
    const tile = await session.waitFor(`const v = document.querySelector(".page-scroll").getBoundingClientRect();
      const p = document.querySelector('.page-cell[data-page="1"] .page-paper').getBoundingClientRect();
      const c = document.querySelector('.page-cell[data-page="1"] .page-tile');
      if (!c || c.style.visibility !== "visible" || p.width < 2000) return null;
      const b = c.getBoundingClientRect();
      if (Math.abs(c.width - b.width * devicePixelRatio) > 2) return null;
      const covers = b.left <= Math.max(p.left, v.left) + 1 && b.right >= Math.min(p.right, v.right) - 1 &&
        b.top <= Math.max(p.top, v.top) + 1 && b.bottom >= Math.min(p.bottom, v.bottom) - 1;
      return covers && { width: c.width, height: c.height };`);
    assert.ok(tile.width > 0 && tile.height > 0);
    const ink = await session.execute(`const c = document.querySelector('.page-cell[data-page="1"] .page-tile');
      const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let ink = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] < 160 && data[i + 3] > 0) ink += 1;
      return ink;`);
    assert.ok(ink > 100, `the tile has ${ink} inked pixels`);
    await screenshot("page-view-tile-400");
    await harness("set", { zoom: 1 });
  });

  it("lays search marks over the same words as the text on a page with its own rotation of 90°", async () => {
    // The 4-page fixture with /Rotate 90 on its first page.
    const turned = await turnedFixture();
    const info = await harness("open", turned);
    // Opening reads sizes alone (displayed, so turned); the page's own rotation is read with its text and hits.
    assert.ok(info.pages[0].widthPt > info.pages[0].heightPt, JSON.stringify(info.pages[0]));
    assert.equal(info.pages[0].rotationDeg, 0);
    await harness("set", { zoom: "fit-page" });
    await waitDrawn(1);
    await session.waitFor(`return !!document.querySelector('.page-cell[data-page="1"] .text-layer span')`);
    const hits = await harness("search", "Huardest");
    assert.ok(hits.length >= 1 && hits[0].page === 0, JSON.stringify(hits));
    await session.waitFor(`return !!document.querySelector('.page-cell[data-page="1"] .search-mark.active')`);
    await session.painted();
    await screenshot("page-view-rotated-search");
    assertLinedUp(await markAndWord("Huardest"), true);
  });

  it("keeps the text over the same words as the page at 50 %, 100 % and 400 %, turned or not, and selects there", async () => {
    for (const [name, file, turnedPage] of [
      ["upright", join(FIXTURES, "pdflatex-4-pages.pdf"), false],
      ["turned", await turnedFixture(), true],
    ]) {
      await harness("open", file);
      await harness("set", { zoom: 1, current: 0 });
      await waitDrawn(1);
      await session.waitFor(`return !!document.querySelector('.page-cell[data-page="1"] .text-layer span')`);
      await harness("search", "Huardest");
      for (const zoom of [0.5, 1, 4]) {
        await harness("set", { zoom });
        const shown = await session.waitFor(`const paper = document.querySelector('.page-cell[data-page="1"] .page-paper');
          const mark = document.querySelector('.page-cell[data-page="1"] .search-mark.active');
          if (!paper || !mark) return null;
          const { width } = paper.getBoundingClientRect();
          const wanted = ${zoom} * ${turnedPage ? 841.89 : 595.276};
          if (Math.abs(width - wanted) > 2) return null;
          mark.scrollIntoView({ block: "center", inline: "center" });
          return { width };`);
        assert.ok(shown.width > 0);
        await session.painted();
        // The marks and the text layer follow the zoom in their own renders: wait until both have.
        const boxes = await waitFor(
          async () => {
            const found = await markAndWord("Huardest");
            assertLinedUp(found, turnedPage, `${name} at ${zoom * 100} %`);
            return found;
          },
          { what: `the mark and the word lined up, ${name} at ${zoom * 100} %`, session },
        );
        // A double click on the word, as a person selects it, selects the text the page shows there.
        await doubleClick(session, { x: boxes.mark.x, y: boxes.mark.y });
        const selected = await session.waitFor(`const text = getSelection().toString(); return text && { text };`);
        assert.match(selected.text, /Huardest/, `${name} at ${zoom * 100} %`);
        if (zoom === 4) await screenshot(`page-view-text-${name}-400`);
        await session.execute(`getSelection().removeAllRanges(); return 1;`);
      }
      await harness("set", { zoom: 1 });
    }
  });

  it("draws the side column's thumbnails in page order, each one the page's own picture", async () => {
    // The thumbnail renders asked of the backend, in the order they leave the page.
    await session.execute(`
      window.__thumbAsks = [];
      const plain = window.fetch;
      window.fetch = (url, init) => {
        if (/render_page/.test(String(url))) {
          try { const { index, width } = JSON.parse(init.body); window.__thumbAsks.push({ index, width }); } catch {}
        }
        return plain(url, init);
      };
      return 1;`);
    await harness("set", { sidebarShown: true, sidebarMode: "thumbs", current: 0 });
    await harness("openSample");
    await waitDrawn(1);
    await session.waitFor(`const sheets = document.querySelectorAll(".thumb .thumb-sheet");
      return sheets.length >= 6 && document.querySelectorAll(".thumb .thumb-sheet.pending").length === 0`);
    const drawnThumbs = await session.execute(`
      return [...document.querySelectorAll(".thumb")].map((row) => {
        const canvas = row.querySelector(".thumb-canvas");
        const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        let ink = 0;
        for (let i = 0; i < data.length; i += 4) if (data[i] < 160 && data[i + 3] > 0) ink += 1;
        return { number: Number(row.querySelector(".thumb-number").textContent), width: canvas.width, ink };
      });`);
    const width = drawnThumbs[0].width;
    assert.ok(width >= 120, JSON.stringify(drawnThumbs));
    for (const thumb of drawnThumbs) assert.ok(thumb.width === width && thumb.ink > 50, JSON.stringify(thumb));
    // Nearest the current page (the first) first: page order, each page once.
    const asked = (await session.execute("return window.__thumbAsks")).filter((ask) => ask.width === width).map((ask) => ask.index);
    assert.deepEqual(asked, drawnThumbs.map((thumb) => thumb.number - 1));
    await screenshot("page-view-side-column-thumbnails");
    assert.deepEqual(await session.execute("return window.__errors"), []);
  });
});
