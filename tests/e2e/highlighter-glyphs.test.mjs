// The highlighter on a pdfTeX page in Latin Modern, whose lines carry a
// raised footnote number and the LaTeX logo's raised and lowered letters:
// a drag from the first letter of a word to its last marks that word, whole
// and nothing beside it, in the window and in the saved file, where the
// highlight spans what poppler reads as the word.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import {
  CTRL,
  Desktop,
  FIXTURES,
  keys,
  pointer,
  screenshot,
  waitForFile,
} from "./harness.mjs";
import { popplerWords, savedDictionaries } from "./pageActions.mjs";
import { resize, SIZES, switchLanguage, word } from "./windowFit.mjs";

const GERMAN = join(FIXTURES, "pdflatex-german.pdf");


/** The quadrilaterals of every annotation of `subtype` in the saved file, once qpdf finds it sound. */
const savedQuads = (path, subtype) =>
  savedDictionaries(path, (d) => d["/Subtype"] === subtype).map((d) => d["/QuadPoints"].map(Number));

const MARKS = `[...document.querySelectorAll('.page-cell[data-page="1"] .annotation[data-kind="highlight"]')]`;

const dragOn = (session, from, to) =>
  pointer(session, [
    {
      type: "pointerMove",
      x: Math.round(from.x),
      y: Math.round(from.y),
      duration: 0,
    },
    { type: "pointerDown", button: 0 },
    {
      type: "pointerMove",
      x: Math.round((from.x + to.x) / 2),
      y: Math.round((from.y + to.y) / 2),
      duration: 100,
    },
    {
      type: "pointerMove",
      x: Math.round(to.x),
      y: Math.round(to.y),
      duration: 100,
    },
    { type: "pointerUp", button: 0 },
  ]);

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

describe("the highlighter marks the glyphs it passes", () => {
  const page = popplerWords(GERMAN);
  const find = (text) => {
    const found = page.words.find((w) => w.text === text);
    assert.ok(found, `poppler reads "${text}"`);
    return found;
  };
  // Words beside a raised footnote number, before the logo's line, and a long one with an umlaut.
  const targets = [
    "direkt",
    "werden.",
    "Korrekturvorschläge",
    "umgesetzt,",
  ].map(find);

  SIZES.forEach(([width, height], n) => {
    const lang = n === 0 ? "ru" : "en";
    it(`at ${width} x ${height} (${lang}): a drag over a word marks that word whole, saved as poppler reads it`, async () => {
      const target = join(desktop.home, `glyphs-${width}.pdf`);
      const session = await driver.session([
        GERMAN,
        `--automation-save-to=${target}`,
      ]);
      try {
        await resize(session, width, height);
        await switchLanguage(session, lang);
        await session.waitFor(
          `return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`,
        );
        await session.clickWhenReady(
          `document.querySelectorAll(".modes button")[1]`,
        );
        const label = word(lang, "Маркер", "Highlighter");
        const pick = `[...document.querySelectorAll(".toolbar button")].find((b) => (b.title ?? "").startsWith(${JSON.stringify(label + " —")}))`;
        await session.clickWhenReady(pick);
        await session.waitFor(
          `return document.querySelector('.page-cell[data-page="1"] .page-paper.drawing') !== null`,
        );
        for (const [k, w] of targets.entries()) {
          const paper = await session.execute(
            `const r = document.querySelector('.page-cell[data-page="1"] .page-paper').getBoundingClientRect();
             return { left: r.left, top: r.top, width: r.width };`,
          );
          const scale = paper.width / page.widthPt;
          const y = paper.top + ((w.y0 + w.y1) / 2) * scale;
          assert.ok(y > 0 && y < height, `"${w.text}" is in view at ${y}`);
          // From a little inside the first letter to a little inside the last.
          const inset = Math.min(1.5, (w.x1 - w.x0) / 10);
          await dragOn(
            session,
            { x: paper.left + (w.x0 + inset) * scale, y },
            { x: paper.left + (w.x1 - inset) * scale, y },
          );
          await session.waitFor(`return ${MARKS}.length === ${k + 1}`);
          const mark = await session.execute(
            `const r = ${MARKS}[${k}].getBoundingClientRect(); return { left: r.left, right: r.right };`,
          );
          const slack = 1.5 * scale;
          assert.ok(
            Math.abs(mark.left - (paper.left + w.x0 * scale)) <= slack &&
              Math.abs(mark.right - (paper.left + w.x1 * scale)) <= slack,
            `"${w.text}" marked from ${paper.left + w.x0 * scale} to ${paper.left + w.x1 * scale}: ${JSON.stringify(mark)}`,
          );
        }
        await screenshot(session, `highlighter-glyphs-${width}-${lang}`);
        await keys(session, ["s"], [CTRL]);
        await waitForFile(target, { session });
      } finally {
        await session.close();
      }
      const rects = savedQuads(target, "/Highlight");
      assert.equal(
        rects.length,
        targets.length,
        `one highlight per word: ${JSON.stringify(rects)}`,
      );
      for (const w of targets) {
        // Each word has the highlight whose quadrilateral spans it, within a point and a half at either end (the engine boxes a glyph by its ink, poppler by its advance).
        const spans = rects.map((q) => [
          Math.min(q[0], q[2], q[4], q[6]),
          Math.max(q[0], q[2], q[4], q[6]),
        ]);
        assert.ok(
          spans.some(
            ([x0, x1]) =>
              Math.abs(x0 - w.x0) <= 1.5 && Math.abs(x1 - w.x1) <= 1.5,
          ),
          `"${w.text}" (${w.x0}..${w.x1}) is highlighted whole and alone: ${JSON.stringify(spans)}`,
        );
      }
    });
  });
});

describe("a line along text on a page turned a quarter", () => {
  it("lies along the word dragged over, at its foot, in the window and in the saved file", async () => {
    const page = popplerWords(GERMAN);
    const w = page.words.find((x) => x.text === "direkt");
    const target = join(desktop.home, "turned-underline.pdf");
    const session = await driver.session([GERMAN, `--automation-save-to=${target}`]);
    try {
      await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
      await session.execute(`document.querySelector(".page-scroll").focus(); return 1;`);
      await keys(session, ["]"]);
      await session.waitFor(
        `const r = document.querySelector(".page-cell .page-paper:not(.busy)")?.getBoundingClientRect(); return !!r && r.width > r.height;`,
      );
      await session.clickWhenReady(`document.querySelectorAll(".modes button")[1]`);
      const pick = `[...document.querySelectorAll(".toolbar button")].find((b) => /^(Подчеркнуть|Underline) —/.test(b.title ?? ""))`;
      await session.clickWhenReady(pick);
      // Turned by 90: the page's top is at the right, its lines run down the screen, their foot at the left.
      const paper = await session.execute(
        `const r = document.querySelector('.page-cell[data-page="1"] .page-paper').getBoundingClientRect();
         return { left: r.left, top: r.top, width: r.width };`,
      );
      const scale = paper.width / page.heightPt;
      const x = paper.left + (page.heightPt - (w.y0 + w.y1) / 2) * scale;
      await dragOn(session, { x, y: paper.top + (w.x0 + 1) * scale }, { x, y: paper.top + (w.x1 - 1) * scale });
      const mark = await session.waitFor(
        `const m = document.querySelector('.page-cell[data-page="1"] .annotation[data-kind="underline"]');
         if (!m) return null; const r = m.getBoundingClientRect(); const s = getComputedStyle(m);
         return { left: r.left, top: r.top, width: r.width, height: r.height, size: s.backgroundSize };`,
      );
      const what = JSON.stringify({ mark, word: w, scale });
      // Down the word's whole length, thin across it, at the word's foot (the left as shown).
      assert.ok(Math.abs(mark.top - (paper.top + w.x0 * scale)) <= 1.5 * scale, `starts at the word: ${what}`);
      assert.ok(Math.abs(mark.top + mark.height - (paper.top + w.x1 * scale)) <= 1.5 * scale, `ends at it: ${what}`);
      assert.ok(mark.width < mark.height / 4, `thin across the word: ${what}`);
      assert.ok(Math.abs(mark.left - (paper.left + (page.heightPt - w.y1) * scale)) <= 2 * scale, `at its foot: ${what}`);
      assert.match(mark.size, /px 100%$/, `drawn down the screen: ${what}`);
      await screenshot(session, "underline-turned-page");
      await keys(session, ["s"], [CTRL]);
      await waitForFile(target, { session });
    } finally {
      await session.close();
    }
    const quads = savedQuads(target, "/Underline");
    assert.equal(quads.length, 1, JSON.stringify(quads));
    const [q] = quads;
    const xs = [q[0], q[2], q[4], q[6]];
    const ys = [q[1], q[3], q[5], q[7]];
    // In the page's own points, where the text runs across: along the word, at its foot.
    const what = JSON.stringify({ q, word: w });
    assert.ok(Math.abs(Math.min(...xs) - w.x0) <= 1.5 && Math.abs(Math.max(...xs) - w.x1) <= 1.5, `along the word: ${what}`);
    assert.ok(Math.max(...ys) - Math.min(...ys) < 3, `thin: ${what}`);
    assert.ok(Math.abs(Math.min(...ys) - (page.heightPt - w.y1)) <= 2, `at the word's foot: ${what}`);
    // Drawn along it: poppler's picture of the saved page has the line's colour down the word's length.
    const ppm = execFileSync("pdftoppm", ["-r", "72", "-f", "1", "-l", "1", target], { maxBuffer: 64 << 20 });
    const [, width] = ppm.toString("latin1", 0, 20).split(/\s+/).map(Number);
    const data = ppm.subarray(ppm.length - width * Math.round(page.widthPt) * 3);
    const redAt = (px, py) => {
      const i = (py * width + px) * 3;
      return data[i] > 150 && data[i + 1] < 110 && data[i + 2] < 110;
    };
    const column = Math.round(page.heightPt - w.y1);
    const along = [0.2, 0.5, 0.8].map((t) => Math.round(w.x0 + (w.x1 - w.x0) * t));
    assert.ok(
      along.every((py) => [-1, 0, 1].some((d) => redAt(column + d, py))),
      `poppler draws the line down the word at x ${column}: ${what}`,
    );
  });
});
