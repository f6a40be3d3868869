// Selecting a page's text with the mouse in the real window: a drag that
// starts in the page's empty margin selects the lines dragged over, and a
// selection stays painted after its tab is put away and shown again.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { dirname, join } from "node:path";
import { after, before, describe, it } from "node:test";
import { APP, CTRL, Desktop, FIXTURES, inSession, keys, limit, pointer, screenshot, waitFor } from "./harness.mjs";
import { doubleClick } from "./pageActions.mjs";
import { screenPixels, showTab } from "./windowFit.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const MINIMAL = join(FIXTURES, "minimal-document.pdf");

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

// Page 1's lines of text from the top: each line's text, the screen middle
// of its height, the left edge of its first run, the right edge of its last
// and the page's left edge.
const LINES = `
  const cell = document.querySelector('.page-cell[data-page="1"]');
  const paper = cell.querySelector(".page-paper").getBoundingClientRect();
  const lines = [];
  for (const span of cell.querySelectorAll(".text-layer span[data-run]")) {
    if (!span.textContent.trim()) continue;
    const r = span.getBoundingClientRect();
    const y = r.top + r.height / 2;
    const line = lines.find((l) => Math.abs(l.y - y) < r.height / 3);
    if (line) {
      line.text += " " + span.textContent;
      line.left = Math.min(line.left, r.left);
      line.right = Math.max(line.right, r.right);
    } else lines.push({ y, left: r.left, right: r.right, text: span.textContent });
  }
  lines.sort((a, b) => a.y - b.y);
  return { paperLeft: paper.left, lines };`;

const press = (p) => ({ type: "pointerMove", x: Math.round(p.x), y: Math.round(p.y), duration: 0 });

/** A press at `from`, a move in small steps to `to`, and the release there. */
async function dragInSteps(session, from, to, steps = 6) {
  const moves = [];
  for (let i = 1; i <= steps; i += 1) {
    moves.push({
      type: "pointerMove",
      x: Math.round(from.x + ((to.x - from.x) * i) / steps),
      y: Math.round(from.y + ((to.y - from.y) * i) / steps),
      duration: 40,
    });
  }
  await pointer(session, [press(from), { type: "pointerDown", button: 0 }, ...moves, { type: "pointerUp", button: 0 }]);
}

/**
 * `count` presses at a window point taken by the page as one gesture (a
 * double or triple click): made again until the page has seen its last
 * press counted as such, as a loaded machine can stretch the time between.
 * A single click just below comes first and selects nothing itself.
 */
async function clicks(session, p, count) {
  await session.execute(
    `window.__presses = 0;
     if (!window.__countsPresses) {
       window.__countsPresses = true;
       document.addEventListener("mousedown", (event) => (window.__presses = Math.max(window.__presses, event.detail)), true);
     }
     return 1;`,
  );
  const presses = [];
  for (let i = 0; i < count; i += 1) presses.push({ type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 });
  await waitFor(
    async () => {
      await session.execute(`window.__presses = 0; return 1;`);
      // A click a little way off first, so these presses are counted afresh, not as more of the last gesture's.
      const aside = { x: p.x, y: p.y + 30 };
      await pointer(session, [press(aside), ...presses.slice(0, 2), press(p), ...presses]);
      return session.execute(`return window.__presses === arguments[0]`, count);
    },
    { what: `${count} presses at ${Math.round(p.x)}, ${Math.round(p.y)} seen as one gesture`, session },
  );
}

/** A left click at a window point with Shift held. */
async function shiftClick(session, p) {
  const SHIFT = "\uE008";
  const idle = { type: "pause", duration: 0 };
  await session.command("POST", "/actions", {
    actions: [
      { type: "key", id: "keyboard", actions: [{ type: "keyDown", value: SHIFT }, idle, idle, idle, { type: "keyUp", value: SHIFT }] },
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [idle, press(p), { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }, idle],
      },
    ],
  });
  await session.painted();
}

const selected = (session) => session.execute(`return getSelection().toString()`);
const words = (text) => text.replace(/\s+/g, " ").trim();

/** Page 1's lines once its text is laid out and painted, and its body lines: well inside the page, with a margin left of them. */
async function pageOneLines(session) {
  await session.waitFor(`return document.querySelectorAll('.page-cell[data-page="1"] .text-layer span').length > 20`);
  await session.painted();
  const { paperLeft, lines } = await session.execute(LINES);
  const body = lines.filter((line) => line.left - paperLeft > 40 && line.text.length > 30);
  assert.ok(body.length > 8, JSON.stringify(lines));
  return { paperLeft, lines, body };
}

describe("selecting a page's text with the mouse", () => {
  it("a drag from the empty left margin down over lines selects those lines, wherever it ends", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        const { paperLeft, body } = await pageOneLines(session);
        const [first, , , fourth] = body.slice(2);
        // Two presses in the margin far enough apart that the second is not taken for a double click.
        const margins = [paperLeft + 10, paperLeft + 32];
        for (const margin of margins) {
          assert.equal(
            await session.execute(
              `return document.elementFromPoint(arguments[0], arguments[1])?.classList.contains("text-layer")`,
              margin,
              first.y,
            ),
            true,
            "the press lands on the text layer's empty space",
          );
        }
        const pageText = words(await session.execute(`return document.querySelector('.page-cell[data-page="1"] .text-layer').textContent`));
        for (const [what, margin, end] of [
          ["onto the fourth line's text", margins[0], { x: fourth.left + 30, y: fourth.y }],
          ["down the margin", margins[1], { x: margins[1], y: fourth.y }],
        ]) {
          await session.execute(`getSelection().removeAllRanges(); return 1;`);
          await dragInSteps(session, { x: margin, y: first.y }, end);
          const text = words(await selected(session));
          const message = `${what}: ${JSON.stringify(text)} (from ${JSON.stringify(first.text)} to ${JSON.stringify(fourth.text)})`;
          // It starts with the first line dragged over and stops at the fourth.
          assert.ok(text.startsWith(words(first.text).slice(0, 12)), message);
          assert.ok(text.length < pageText.length / 2, message);
          assert.ok(text.includes(words(body[4].text).slice(0, 12)), message);
          assert.ok(!text.includes(words(body[7].text).slice(0, 12)), message);
        }
        await screenshot(session, "text-selection-margin-drag");
        // A drag that starts on a word still selects from that word, and a double click selects a word.
        await session.execute(`getSelection().removeAllRanges(); return 1;`);
        await dragInSteps(session, { x: first.left + 2, y: first.y }, { x: fourth.left + 30, y: fourth.y });
        assert.ok(words(await selected(session)).startsWith(words(first.text).slice(0, 12)));
        await doubleClick(session, { x: fourth.left + 8, y: fourth.y });
        const word = words(await selected(session));
        assert.ok(word.length > 0 && !word.includes(" "), `one word: ${JSON.stringify(word)}`);
        assert.deepEqual(await session.execute("return window.__errors ?? []"), []);
      },
      "text-selection-margin-failure",
    );
  });

  it("a double or triple click in the page's empty space selects nothing, a Shift+click there extends to the line beside it", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        const { paperLeft, lines, body } = await pageOneLines(session);
        const top = lines[0];
        const line = body[3];
        const space = [
          ["the left margin beside a line", { x: paperLeft + 12, y: line.y }],
          ["the top margin above the page's text", { x: top.left + 100, y: top.y - 60 }],
        ];
        for (const [where, p] of space) {
          assert.equal(
            await session.execute(`return document.elementFromPoint(arguments[0], arguments[1])?.className`, p.x, p.y),
            "text-layer",
            `${where} is the text layer's empty space`,
          );
          for (const count of [2, 3]) {
            await session.execute(`getSelection().removeAllRanges(); return 1;`);
            await clicks(session, p, count);
            assert.equal(await selected(session), "", `${count} clicks in ${where}`);
          }
        }
        // On text: a double click its word, a triple click its line.
        const onText = { x: line.left + 8, y: line.y };
        await clicks(session, onText, 2);
        const word = words(await selected(session));
        assert.ok(word.length > 0 && !word.includes(" ") && words(line.text).slice(0, 16).includes(word), `one word: ${JSON.stringify(word)}`);
        await clicks(session, onText, 3);
        assert.ok(words(await selected(session)).startsWith(words(line.text)), JSON.stringify(await selected(session)));
        // A Shift+click in the margin beside a line below extends the word's selection to that line, not to the page's end.
        await clicks(session, onText, 2);
        const reached = body[6];
        await shiftClick(session, { x: paperLeft + 12, y: reached.y });
        const extended = words(await selected(session));
        const message = `${JSON.stringify(extended)} from ${JSON.stringify(line.text)} to ${JSON.stringify(reached.text)}`;
        assert.ok(extended.startsWith(word) && extended.includes(words(body[5].text).slice(0, 12)), message);
        assert.ok(!extended.includes(words(body[7].text).slice(0, 12)) && extended.length < 1000, message);
        assert.deepEqual(await session.execute("return window.__errors ?? []"), []);
      },
      "text-selection-clicks-failure",
    );
  });

  it("Ctrl+C copies a selection dragged from one page onto the next, both pages' parts", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        await session.waitFor(`return document.querySelectorAll('.page-cell[data-page="1"] .text-layer span').length > 20`);
        // The end of page 1 and the start of page 2 on the screen together.
        await session.execute(
          `const view = document.querySelector(".page-scroll");
           view.scrollTop += document.querySelector('.page-cell[data-page="1"]').getBoundingClientRect().bottom - view.getBoundingClientRect().top - 400;
           return 1;`,
        );
        await session.waitFor(`return document.querySelectorAll('.page-cell[data-page="2"] .text-layer:not(.laying) span').length > 20`);
        await session.painted();
        const ends = await session.execute(
          `const onScreen = (span) => { const r = span.getBoundingClientRect(); return r.top > 100 && r.bottom < innerHeight - 60; };
           const lines = (page) => [...document.querySelectorAll('.page-cell[data-page="' + page + '"] .text-layer span')]
             .filter((span) => span.textContent.length > 40 && onScreen(span))
             .map((span) => { const r = span.getBoundingClientRect(); return { x: r.left + 2, y: r.top + r.height / 2, text: span.textContent }; });
           return [lines(1).at(-1), lines(2)[1]];`,
        );
        assert.ok(ends[0] && ends[1], JSON.stringify(ends));
        const [from, to] = ends;
        await dragInSteps(session, from, { x: to.x + 150, y: to.y });
        await keys(session, ["c"], [CTRL]);
        const copied = await waitFor(
          () => {
            const text = spawnSync(join(dirname(APP), "e2e-clipboard"), [], { env: desktop.env, timeout: limit(60_000) })
              .stdout.toString()
              .trim();
            return text.startsWith("text ") && text;
          },
          { what: "text on the clipboard", session },
        );
        const text = words(copied.slice("text ".length));
        const message = `copied ${JSON.stringify(text)} from ${JSON.stringify(from.text)} to ${JSON.stringify(to.text)}`;
        assert.ok(text.includes(words(from.text).slice(2, 24)), message);
        assert.ok(text.includes(words(to.text).slice(0, 12)), message);
        assert.deepEqual(await session.execute("return window.__errors ?? []"), []);
      },
      "text-selection-pages-failure",
    );
  });

  it("a selection is painted again when its tab is shown again, and copies the same", async () => {
    await inSession(
      driver,
      [FOUR, MINIMAL],
      async (session) => {
        await session.waitFor(`return !!document.querySelector(".drop-choice-overlay")`);
        await session.clickWhenReady(`document.querySelector(".drop-choice-actions button:not(.primary)")`);
        await session.waitFor(`return document.querySelectorAll(".tabs-bar .tab").length === 2`);
        await showTab(session, 1);
        await session.waitFor(
          `return [...document.querySelectorAll('.tab-panel:not([hidden]) .page-cell[data-page="1"] .text-layer span')].length > 20
             && !!document.querySelector('.tab-panel:not([hidden]) .page-cell[data-page="1"] .page-paper:not(.busy)')`,
        );
        await session.painted();
        const { lines } = await session.execute(LINES.replace(`document.querySelector('.page-cell`, `document.querySelector('.tab-panel:not([hidden]) .page-cell`));
        const line = lines.find((l) => l.text.length > 40);
        await dragInSteps(session, { x: line.left + 1, y: line.y }, { x: line.left + 200, y: line.y });
        const text = await selected(session);
        assert.ok(text.trim().length > 5, text);
        const box = { left: Math.round(line.left + 10), right: Math.round(line.left + 190), y: Math.round(line.y) };
        // The selection's tint over the picture: pixels of a colour, where the page is grey ink on white.
        const tinted = async () => {
          const picture = await screenPixels(session);
          let count = 0;
          for (let x = box.left; x < box.right; x += 1) {
            const pixel = picture.at(x, box.y);
            if (Math.max(...pixel) - Math.min(...pixel) > 25) count += 1;
          }
          return count;
        };
        const before = await tinted();
        assert.ok(before > 60, `painted before: ${before}`);
        await showTab(session, 2);
        await showTab(session, 1);
        await session.painted();
        assert.equal(await selected(session), text);
        const again = await tinted();
        assert.ok(again > 60, `painted again after the tab is shown: ${again} (was ${before})`);
        assert.deepEqual(await session.execute("return window.__errors ?? []"), []);
      },
      "text-selection-tab-failure",
    );
  });
});
