// Callouts in the real window: a box dragged past the page's corner stops
// with the whole box on the page; a double click edits its text in place
// (Enter leaves, Shift+Enter breaks the line, Escape restores, a blank text
// removes the callout); the handles say what they do. The saved file is read
// back with qpdf (the annotation's text and rectangle) and drawn by poppler.
// Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { BACKSPACE, CTRL, Desktop, ENTER, ESCAPE, FIXTURES, inSession, keys, screenshot, SHIFT } from "./harness.mjs";
import { boxOf, click, doubleClick, drag, pressButton, save } from "./pageActions.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

const PAPER = `.page-cell[data-page="1"] .page-paper`;
const CALLOUT = `${PAPER} .callout`;

/** Places a callout with `text` by a click at fractions of the page's box; the tool is off afterwards. */
async function placeCallout(session, fx, fy, text) {
  await pressButton(session, "Выноска —");
  const page = await boxOf(session, PAPER);
  await click(session, { x: page.left + page.width * fx, y: page.top + page.height * fy });
  await session.waitFor(`return document.activeElement?.closest(".text-overlay") != null`, 5_000);
  await keys(session, [...text]);
  await click(session, centreOf(await boxOf(session, `.text-overlay button[type="submit"]`)));
  await session.waitFor(`return [...document.querySelectorAll('${CALLOUT}')].some((c) => c.textContent.includes(${JSON.stringify(text)}))`, 5_000);
  // With the tool off, marks take the pointer.
  if (await session.execute(`return document.querySelector(".toolbar button[aria-pressed='true']") !== null`)) {
    await pressButton(session, "Выноска —");
  }
  await session.waitFor(`return document.querySelector(".toolbar button[aria-pressed='true']") === null`, 5_000);
}

const contents = (session) => session.execute(`return [...document.querySelectorAll('${CALLOUT}')].map((c) => c.textContent.replace("×", ""))`);
const centreOf = (box) => ({ x: box.left + box.width / 2, y: box.top + box.height / 2 });

/** The free-text annotations of page 1 of a saved file: their text and rectangle. */
function freeTexts(path) {
  const json = JSON.parse(execFileSync("qpdf", ["--json=2", "--json-key=qpdf", "--json-key=pages", path]).toString());
  const objects = json.qpdf[1];
  const annots = objects[`obj:${json.pages[0].object}`]?.value["/Annots"] ?? [];
  const list = typeof annots === "string" ? objects[`obj:${annots}`].value : annots;
  return list
    .map((entry) => (typeof entry === "string" ? objects[`obj:${entry}`].value : entry))
    .filter((a) => a["/Subtype"] === "/FreeText")
    .map((a) => ({ text: String(a["/Contents"]).replace(/^u:/, ""), rect: a["/Rect"] }));
}

describe("callouts", () => {
  it("a callout dragged past the corner stays on the page, is edited in place, and a blanked one goes", async () => {
    const target = join(desktop.home, "callouts.pdf");
    await inSession(
      driver,
      [FOUR, `--automation-save-to=${target}`],
      async (session) => {
        await session.waitFor(`return document.querySelector('${PAPER}:not(.busy)') !== null`, 20_000);
        await session.clickWhenReady(`document.querySelectorAll(".modes button")[1]`);
        await session.waitFor(`return document.querySelector(".tool-settings") !== null`, 5_000);
        await placeCallout(session, 0.25, 0.12, "see here");

        // Dragged far up and left, past the page's upper-left corner: the box stops in the corner, whole.
        const page = await boxOf(session, PAPER);
        const before = await boxOf(session, CALLOUT);
        const grab = centreOf(before);
        const overshoot = { x: page.left - before.left - 120, y: page.top - before.top - 60 };
        assert.ok(grab.x + overshoot.x > 0 && grab.y + overshoot.y > 0, "the drag's end is in the window");
        await drag(session, grab, { x: grab.x + overshoot.x, y: grab.y + overshoot.y });
        const cornered = await boxOf(session, CALLOUT);
        assert.ok(Math.abs(cornered.left - page.left) < 1.5, `its left edge on the page's: ${cornered.left} vs ${page.left}`);
        assert.ok(Math.abs(cornered.top - page.top) < 1.5, `its top edge on the page's: ${cornered.top} vs ${page.top}`);
        assert.ok(Math.abs(cornered.width - before.width) < 0.5 && Math.abs(cornered.height - before.height) < 0.5, "its size kept");

        // The selected callout's handles say what dragging them does.
        const titles = await session.execute(
          `return [document.querySelector('${CALLOUT} .callout-handle')?.title, document.querySelector('${PAPER} .callout-tip')?.title]`,
        );
        assert.deepEqual(titles, ["Потяните, чтобы изменить размер врезки", "Потяните, чтобы показать на другое место"]);

        // A double click edits the text: Shift+Enter breaks the line, Enter leaves.
        await doubleClick(session, centreOf(cornered));
        await session.waitFor(`return document.activeElement?.classList.contains("callout-editor")`, 5_000);
        await keys(session, [..." и тут"]);
        await keys(session, [ENTER], [SHIFT]);
        await keys(session, [..."вторая строка", ENTER]);
        await session.waitFor(`return document.querySelector('${CALLOUT} textarea') === null`, 5_000);
        assert.deepEqual(await contents(session), ["see here и тут\nвторая строка"]);

        // Escape gives back the text as it was; the page's own Escape (leave the mode) does not fire.
        await doubleClick(session, centreOf(await boxOf(session, CALLOUT)));
        await session.waitFor(`return document.activeElement?.classList.contains("callout-editor")`, 5_000);
        await keys(session, [..."лишнее", ESCAPE]);
        await session.waitFor(`return document.querySelector('${CALLOUT} textarea') === null`, 5_000);
        assert.deepEqual(await contents(session), ["see here и тут\nвторая строка"]);
        assert.equal(await session.execute(`return document.querySelector(".tool-settings") !== null`), true, "still in the annotate mode");

        // A second callout emptied in place is removed.
        await placeCallout(session, 0.3, 0.35, "drop me");
        const second = await session.execute(
          `const c = [...document.querySelectorAll('${CALLOUT}')].find((e) => e.textContent.includes("drop me")).getBoundingClientRect();
           return { left: c.left, top: c.top, width: c.width, height: c.height };`,
        );
        await doubleClick(session, centreOf(second));
        await session.waitFor(`return document.activeElement?.classList.contains("callout-editor")`, 5_000);
        await keys(session, ["a"], [CTRL]);
        await keys(session, [BACKSPACE, ..."   ", ENTER]);
        await session.waitFor(`return document.querySelectorAll('${CALLOUT}').length === 1`, 5_000);
        await screenshot(session, "callouts-edited");
        await save(session, target);
      },
      "callouts-failed",
    );
    execFileSync("qpdf", ["--check", target]);
    const saved = freeTexts(target);
    assert.equal(saved.length, 1, `one callout saved: ${JSON.stringify(saved)}`);
    assert.equal(saved[0].text, "see here и тут\nвторая строка");
    const [x0, y0, x1, y1] = saved[0].rect;
    const media = execFileSync("pdfinfo", [target]).toString().match(/Page size:\s+([\d.]+) x ([\d.]+)/).slice(1).map(Number);
    assert.ok(Math.abs(Math.min(x0, x1)) < 1, `the box starts at the left edge: ${saved[0].rect}`);
    assert.ok(Math.abs(Math.max(y0, y1) - media[1]) < 1, `and reaches up to the top edge: ${saved[0].rect} of ${media}`);
    // poppler draws the box's frame in the corner: the callout's red is there and not past the box.
    const ppm = execFileSync("pdftoppm", ["-f", "1", "-l", "1", "-r", "36", target]);
    const [w, h] = ppm.toString("latin1", 0, 20).split(/\s+/).slice(1, 3).map(Number);
    const start = ppm.length - w * h * 3;
    const red = (x, y) => {
      const [r, g, b] = ppm.subarray(start + (y * w + x) * 3, start + (y * w + x) * 3 + 3);
      return r > 150 && g < 110 && b < 110;
    };
    const boxW = Math.ceil((Math.abs(x1 - x0) / media[0]) * w);
    const boxH = Math.ceil((Math.abs(y1 - y0) / media[1]) * h);
    let inside = 0;
    for (let y = 0; y < boxH + 1; y++) for (let x = 0; x < boxW + 1; x++) if (red(x, y)) inside += 1;
    assert.ok(inside > 10, `poppler draws the frame in the corner: ${inside} red pixels`);
  });
});
