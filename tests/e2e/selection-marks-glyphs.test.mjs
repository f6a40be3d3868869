// Marks from selected text on a page Chromium printed a glyph at a time
// (every glyph its own text object, as web pages and online word
// processors print): "better than ug" highlighted from the context menu is
// one mark a line, a struck-out line is one mark drawn as a line through
// it, in the window and in the saved file; the selection reads the words
// with one space between them. Screenshots go to
// build/e2e-screens/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, inSession, pointer, screenshot } from "./harness.mjs";
import { click, save, savedDictionaries } from "./pageActions.mjs";

const GLYPHS = join(FIXTURES, "chromium-letter-spaced.pdf");
const CELL = `.page-cell[data-page="1"]`;
const MARKS = `[...document.querySelectorAll('${CELL} .annotation')]`;

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

/**
 * Selects the text `wanted` (its `nth` appearance) in page 1's text layer, as
 * a drag would, and answers the middle of the selection's first rectangle.
 */
const selectText = (session, wanted, nth = 0) =>
  session.execute(
    `const spans = [...document.querySelectorAll('${CELL} .text-layer span')].filter((s) => s.firstChild?.nodeType === 3);
     let text = "";
     const starts = spans.map((s) => { const at = text.length; text += s.firstChild.data; return at; });
     let from = -1;
     for (let k = 0; k <= arguments[1]; k++) from = text.indexOf(arguments[0], from + 1);
     if (from < 0) return null;
     const to = from + arguments[0].length;
     const at = (i) => { let s = 0; while (s + 1 < spans.length && starts[s + 1] <= i) s++; return [spans[s].firstChild, i - starts[s]]; };
     const range = document.createRange();
     range.setStart(...at(from));
     range.setEnd(...at(to));
     const selection = getSelection();
     selection.removeAllRanges();
     selection.addRange(range);
     const r = range.getClientRects()[0];
     return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
    wanted,
    nth,
  );

/** A right click on the selection, then the context menu's item `label`. */
async function markSelection(session, at, label) {
  const selected = await session.execute(`return getSelection().toString()`);
  assert.ok(selected.length > 0, "the text is selected");
  await pointer(session, [
    { type: "pointerMove", x: at.x, y: at.y, duration: 0 },
    { type: "pointerDown", button: 2 },
    { type: "pointerUp", button: 2 },
  ]);
  const item = `[...document.querySelectorAll(".context-menu .context-label")].find((b) => b.textContent.trim() === ${JSON.stringify(label)})`;
  const box = await session.waitFor(
    `const b = ${item}; if (!b) return null; const r = b.getBoundingClientRect();
     return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
    { what: `the context menu's "${label}"` },
  );
  await click(session, box);
}

/** Every annotation dictionary of a saved file (qpdf's JSON), wherever it is written. */
const annotations = (path) => savedDictionaries(path, (d) => d["/Type"] === "/Annot");

/** pdftotext's words of page 1: text and box in points (origin top-left). */
function words(path) {
  const html = execFileSync("pdftotext", ["-f", "1", "-l", "1", "-bbox", path, "-"]).toString();
  return [...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)].map(
    (m) => ({ text: m[5], x0: +m[1], y0: +m[2], x1: +m[3], y1: +m[4] }),
  );
}

describe("marks from text selected on a page printed a glyph at a time", () => {
  it("one highlight and one strike-out a line, drawn in the window as the saved file draws them", async () => {
    const target = join(desktop.home, "glyph-marks.pdf");
    await inSession(
      driver,
      [GLYPHS, `--automation-save-to=${target}`],
      async (session) => {
        await session.waitFor(`return document.querySelector('${CELL} .page-paper:not(.busy)') !== null`, 20_000);
        // The annotate mode with no tool on: the text layer is there to select from.
        await session.execute(`document.querySelectorAll(".modes button")[1].click(); return 1;`);
        await session.waitFor(`return document.querySelector(".tool-settings") !== null`, 5_000);
        await session.waitFor(`return document.querySelectorAll('${CELL} .text-layer:not(.laying) span').length > 100`, 20_000);
        // The selection reads the words as they are printed, one space between them.
        const words = "Explicit is better than";
        assert.ok(await selectText(session, words), "the first line is in the text layer");
        // (WebKit reads the line break that follows the selection with it.)
        assert.equal((await session.execute(`return getSelection().toString()`)).trimEnd(), words);
        // "better than ug": three words of the paragraph's first line, a text object a glyph.
        const highlightAt = await selectText(session, "better than ug");
        assert.ok(highlightAt, "the text layer holds the words");
        await markSelection(session, highlightAt, "Подсветить");
        await session.waitFor(`return ${MARKS}.length > 0`);
        const highlights = await session.execute(`return ${MARKS}.filter((m) => m.dataset.kind === "highlight").length`);
        assert.equal(highlights, 1, "one highlight for one line of selected text");

        const strikeAt = await selectText(session, "than complicated. Flat is better than nested. Sparse is");
        assert.ok(strikeAt, "the third line is in the text layer");
        await markSelection(session, strikeAt, "Зачеркнуть");
        await session.waitFor(`return ${MARKS}.length === 2`);
        const strike = await session.execute(
          `const m = ${MARKS}.find((m) => m.dataset.kind === "strikeout"); const s = getComputedStyle(m); const r = m.getBoundingClientRect();
           return { color: s.backgroundColor, image: s.backgroundImage, size: s.backgroundSize, width: r.width, height: r.height };`,
        );
        // A line through the box, not the box filled.
        assert.match(strike.color, /rgba\(0, 0, 0, 0\)|transparent/, `the strike-out box is clear: ${JSON.stringify(strike)}`);
        assert.match(strike.image, /linear-gradient/, "a line is drawn across it");
        const [, thick] = strike.size.split(" ").map((v) => parseFloat(v));
        assert.ok(thick >= 1 && thick < strike.height / 4, `the line is thin: ${JSON.stringify(strike)}`);
        assert.ok(strike.width > 200, `the strike-out runs along the whole line: ${JSON.stringify(strike)}`);
        await screenshot(session, "selection-marks-glyphs");
        await save(session, target);
      },
      "selection-marks-glyphs-failed",
    );
    execFileSync("qpdf", ["--check", target]);
    const saved = annotations(target);
    assert.deepEqual(saved.map((a) => a["/Subtype"]).sort(), ["/Highlight", "/StrikeOut"], "two annotations saved");

    // The highlight covers "better", "than" and the start of "ugly.", and nothing of "Beautiful".
    const H = 792;
    const list = words(GLYPHS);
    const highlight = saved.find((a) => a["/Subtype"] === "/Highlight")["/Rect"];
    const box = { x0: highlight[0], x1: highlight[2], y0: H - highlight[3], y1: H - highlight[1] };
    const inside = (w) => w.x0 >= box.x0 - 1 && w.x1 <= box.x1 + 1 && w.y0 >= box.y0 - 3 && w.y1 <= box.y1 + 3;
    const line = list.filter((w) => Math.abs(w.y0 - list.find((v) => v.text === "Beautiful").y0) < 2);
    assert.deepEqual(line.filter(inside).map((w) => w.text), ["better", "than"], `the highlight ${JSON.stringify(box)} holds its words`);
    const ugly = line.find((w) => w.text === "ugly.");
    assert.ok(box.x1 > ugly.x0 && box.x1 < ugly.x1, "and ends inside \"ugly.\"");
  });
});
