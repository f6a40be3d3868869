// The highlighter in the real window, as its hint asks ("Протяните вдоль
// строки"): a drag along a line of text, level or slanted, highlights that
// line to whole glyphs and as high as the line, at both window sizes and in
// both languages; a drag over no text stays a rectangle at least 4 px high.
// The saved file carries highlights as high as the line.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, FIXTURES, keys, pointer, screenshot, waitForFile } from "./harness.mjs";
import { askEngine } from "./engine.mjs";
import { savedDictionaries } from "./pageActions.mjs";
import { resize, SIZES, switchLanguage, word } from "./windowFit.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");

/** The engine's text pieces of page 1 and the page's size in points. */
function pageOne(path) {
  const requests = [
    { cmd: "open_document", args: { path } },
    { cmd: "page_text", args: { docId: 1, page: 0 } },
  ];
  const [opened, text] = askEngine(requests);
  const { widthPt, heightPt } = opened.info.pages[0];
  return { widthPt, heightPt, runs: text };
}

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

const MARKS = `[...document.querySelectorAll('.page-cell[data-page="1"] .annotation[data-kind="highlight"]')]`;

/** Annotate mode with the highlighter on; answers the page box in window pixels. */
async function highlighter(session, lang) {
  await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
  await session.clickWhenReady(`document.querySelectorAll(".modes button")[1]`);
  const label = word(lang, "Маркер", "Highlighter");
  const pick = `[...document.querySelectorAll(".toolbar button")].find((b) => (b.title ?? "").startsWith(${JSON.stringify(label + " —")}))`;
  await session.waitFor(`return ${pick} != null`);
  await session.clickWhenReady(`${pick}`);
  await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .page-paper.drawing') !== null`);
  return session.execute(
    `const r = document.querySelector('.page-cell[data-page="1"] .page-paper').getBoundingClientRect();
     return { left: r.left, top: r.top, width: r.width, height: r.height };`,
  );
}

const dragOn = (session, from, to) =>
  pointer(session, [
    { type: "pointerMove", x: Math.round(from.x), y: Math.round(from.y), duration: 0 },
    { type: "pointerDown", button: 0 },
    { type: "pointerMove", x: Math.round((from.x + to.x) / 2), y: Math.round((from.y + to.y) / 2), duration: 100 },
    { type: "pointerMove", x: Math.round(to.x), y: Math.round(to.y), duration: 100 },
    { type: "pointerUp", button: 0 },
  ]);

/** The highlights of page 1 in window pixels. */
const marks = (session) =>
  session.execute(`return ${MARKS}.map((m) => { const r = m.getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height }; });`);

describe("the highlighter along a line", () => {
  const page = pageOne(FOUR);
  // A long line of body text in the page's upper half, which both window sizes show.
  const line = page.runs.find((r) => r.width > 200 && r.height > 5 && r.y > page.heightPt * 0.5 && r.y < page.heightPt * 0.8);

  for (const [width, height] of SIZES) {
    it(`at ${width} x ${height}, in Russian and English: a level and a slanted drag highlight the line to whole glyphs`, async () => {
      assert.ok(line, "the fixture has a long line of text");
      const target = join(desktop.home, `highlighted-${width}.pdf`);
      const session = await driver.session([FOUR, `--automation-save-to=${target}`]);
      try {
        await resize(session, width, height);
        let expected = 0;
        for (const lang of ["ru", "en"]) {
          await switchLanguage(session, lang);
          const paper = await highlighter(session, lang);
          const scale = paper.width / page.widthPt;
          const lineTop = paper.top + (page.heightPt - line.y - line.height) * scale;
          const lineHeight = line.height * scale;
          const middle = lineTop + lineHeight / 2;
          const at = (f) => paper.left + (line.x + line.width * f) * scale;
          const before = (await marks(session)).length;
          // Level: a drag 0 px high along the middle of the line, starting inside a word.
          await dragOn(session, { x: at(0.23), y: middle }, { x: at(0.61), y: middle });
          // Slanted: from the line's upper part to its lower part.
          await dragOn(session, { x: at(0.05), y: middle - lineHeight * 0.2 }, { x: at(0.4), y: middle + lineHeight * 0.2 });
          expected += 2;
          await session.waitFor(`return ${MARKS}.length === ${before + 2}`);
          const [level, slanted] = (await marks(session)).slice(before);
          for (const [mark, from, to] of [
            [level, at(0.23), at(0.61)],
            [slanted, at(0.05), at(0.4)],
          ]) {
            assert.ok(mark.height >= 4, `never thinner than 4 px: ${JSON.stringify(mark)}`);
            assert.ok(Math.abs(mark.height - lineHeight) <= Math.max(2, lineHeight * 0.25), `as high as the line (${lineHeight} px): ${JSON.stringify(mark)}`);
            assert.ok(Math.abs(mark.top - lineTop) <= 2, `on the line (top ${lineTop}): ${JSON.stringify(mark)}`);
            // Widened to whole glyphs: from the start of the glyph pressed on to the end of the glyph released on.
            const glyph = (line.width / line.text.length) * scale * 2.5;
            assert.ok(mark.left <= from + 1 && mark.left >= from - glyph, `starts at the glyph pressed (${from}): ${JSON.stringify(mark)}`);
            const right = mark.left + mark.width;
            assert.ok(right >= to - 1 && right <= to + glyph, `ends at the glyph released (${to}): ${JSON.stringify(mark)}`);
          }
          await screenshot(session, `highlighter-line-${width}-${lang}`);

          // Over no text (the page's top margin): the rectangle dragged, 4 px high.
          const textTop = Math.max(...page.runs.map((r) => r.y + r.height));
          const margin = paper.top + ((page.heightPt - textTop) / 2) * scale;
          await dragOn(session, { x: paper.left + paper.width * 0.3, y: margin }, { x: paper.left + paper.width * 0.6, y: margin });
          expected += 1;
          await session.waitFor(`return ${MARKS}.length === ${before + 3}`);
          const bare = (await marks(session)).at(-1);
          assert.ok(bare.height >= 3.5 && bare.height <= 5, `a drag over no text is 4 px high: ${JSON.stringify(bare)}`);
          assert.ok(Math.abs(bare.width - paper.width * 0.3) <= 3, `and as wide as the drag: ${JSON.stringify(bare)}`);
          // Back to reading for the next language.
          await session.clickWhenReady(`document.querySelectorAll(".modes button")[0]`);
        }
        await keys(session, ["s"], [CTRL]);
        await waitForFile(target, { session });
        assert.equal(expected, 6);
      } finally {
        await session.close();
      }
      // Every dictionary of the file, direct or not, looked through for highlights.
      const rects = savedDictionaries(target, (d) => d["/Subtype"] === "/Highlight").map((d) => d["/Rect"].map(Number));
      assert.equal(rects.length, 6, `six highlights saved: ${JSON.stringify(rects)}`);
      const heights = rects.map(([, y0, , y1]) => Math.abs(y1 - y0)).sort((a, b) => a - b);
      // Four as high as the line, two over no text: 4 px at the window's scale, never a hairline.
      for (const h of heights.slice(2)) assert.ok(Math.abs(h - line.height) <= line.height * 0.25, `a saved highlight as high as the line: ${heights}`);
      for (const h of heights.slice(0, 2)) assert.ok(h >= 2, `no hairline is saved: ${heights}`);
    });
  }
});
