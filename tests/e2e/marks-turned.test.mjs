// Marks on a page turned in the plan land where the mouse made them: a cover
// dragged and an ink line drawn on a page turned a quarter to the right are
// shown over the pressed pixels (measured inside the page's border), and the
// saved file has them at the same place of the page as shown: the covered
// text is gone there and stays beside it, the line is drawn there. Screenshots go to
// build/e2e-screens/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, inSession, pointer, screenshot } from "./harness.mjs";
import { drag, pressButton, save } from "./pageActions.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const PAPER = `.page-cell[data-page="1"] .page-paper`;

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

const near = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);

/** The page's own box on screen: inside the paper's border. */
const pageBox = (session) =>
  session.execute(
    `const e = document.querySelector(arguments[0]); const r = e.getBoundingClientRect();
     return { left: r.left + e.clientLeft, top: r.top + e.clientTop,
              width: r.width - 2 * e.clientLeft, height: r.height - 2 * e.clientTop };`,
    PAPER,
  );

/** Page 1 of a PDF drawn by poppler at `dpi` (turned as shown): width, height and a pixel reader. */
function popplerPage(path, dpi) {
  const ppm = execFileSync("pdftoppm", ["-f", "1", "-l", "1", "-r", String(dpi), path]);
  const header = ppm.toString("latin1", 0, 20).split(/\s+/);
  const [w, h] = [Number(header[1]), Number(header[2])];
  const start = ppm.length - w * h * 3;
  return { w, h, at: (x, y) => [...ppm.subarray(start + (y * w + x) * 3, start + (y * w + x) * 3 + 3)] };
}

/** How many pixels of a region (fractions of the page from its top-left corner) pass `test`. */
function count(page, [x0, y0, x1, y1], test) {
  let n = 0;
  for (let y = Math.floor(page.h * y0); y < Math.ceil(page.h * y1); y++)
    for (let x = Math.floor(page.w * x0); x < Math.ceil(page.w * x1); x++) if (test(page.at(x, y))) n += 1;
  return n;
}
const dark = ([r, g, b]) => r < 120 && g < 120 && b < 120;
const red = ([r, g, b]) => r > 150 && g < 110 && b < 110;

describe("marks on a page turned in the plan", () => {
  it("a cover and an ink line land where the mouse made them, in the window and in the saved file", async () => {
    const target = join(desktop.home, "turned-marks.pdf");
    // The cover spans these fractions of the page as shown, from its top-left corner; the line runs along LINE_Y.
    const COVER = [0.3, 0.3, 0.7, 0.5];
    const LINE = [0.2, 0.6];
    const LINE_Y = 0.75;
    await inSession(
      driver,
      [FOUR, `--automation-save-to=${target}`],
      async (session) => {
        await session.waitFor(`return document.querySelector('${PAPER}:not(.busy)') !== null`, 20_000);
        await session.clickWhenReady(`document.querySelectorAll(".modes button")[1]`);
        await session.waitFor(`return document.querySelector(".tool-settings") !== null`, 5_000);
        await pressButton(session, "Повернуть вправо");
        await session.waitFor(`const r = document.querySelector('${PAPER}').getBoundingClientRect(); return r.width > r.height * 1.3;`, 10_000);
        // The whole page in the window, so every fraction of it can be pressed.
        await session.execute(`document.querySelector(".page-scroll").scrollTop = 0; return 1;`);
        let page = await pageBox(session);
        const shown = Math.min(page.height, (await session.execute(`return innerHeight`)) - page.top - 4);
        assert.ok(shown >= page.height * LINE_Y + 4, `the line's band is in the window: ${shown} of ${page.height}`);
        const at = (fx, fy) => ({ x: page.left + page.width * fx, y: page.top + page.height * fy });

        await pressButton(session, "Замазка —");
        page = await pageBox(session);
        const from = at(COVER[0], COVER[1]);
        const to = at(COVER[2], COVER[3]);
        await drag(session, from, to);
        const cover = `${PAPER} .markup[data-kind="cover"]`;
        await session.waitFor(`return document.querySelector('${cover}') !== null`, 5_000);
        const placed = await session.execute(
          `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom];`,
          cover,
        );
        // The pointer lands on whole pixels: the cover spans them, to within one.
        near(placed[0], Math.round(from.x), 1, "the cover's left edge at the press");
        near(placed[1], Math.round(from.y), 1, "its top edge at the press");
        near(placed[2], Math.round(to.x), 1, "its right edge at the release");
        near(placed[3], Math.round(to.y), 1, "its bottom edge at the release");

        await pressButton(session, "Рисовать —");
        page = await pageBox(session);
        const moves = [];
        for (let i = 0; i <= 20; i++) {
          const p = at(LINE[0] + (LINE[1] - LINE[0]) * (i / 20), LINE_Y);
          moves.push({ type: "pointerMove", x: Math.round(p.x), y: Math.round(p.y), duration: 10 });
        }
        await pointer(session, [moves[0], { type: "pointerDown", button: 0 }, ...moves.slice(1), { type: "pointerUp", button: 0 }]);
        const stroke = `${PAPER} .ink-stroke:not(.active)`;
        await session.waitFor(`return document.querySelector('${stroke}') !== null`, 5_000);
        const ends = await session.execute(
          `const s = document.querySelector(arguments[0]), layer = s.ownerSVGElement.getBoundingClientRect();
           const a = s.getPointAtLength(0), b = s.getPointAtLength(s.getTotalLength());
           return [layer.left + a.x, layer.top + a.y, layer.left + b.x, layer.top + b.y];`,
          stroke,
        );
        near(ends[0], moves[0].x, 1, "the line starts across where pressed");
        near(ends[1], moves[0].y, 1, "and down where pressed");
        near(ends[2], moves[20].x, 1, "it ends across where released");
        near(ends[3], moves[20].y, 1, "and down where released");
        await screenshot(session, "marks-turned-page");
        await save(session, target);
      },
      "marks-turned-page-failed",
    );
    execFileSync("qpdf", ["--check", target]);

    // The same page turned without marks, for the text that was under the cover.
    const reference = join(desktop.home, "turned-reference.pdf");
    execFileSync("qpdf", ["--rotate=+90:1", FOUR, reference]);
    const before = popplerPage(reference, 60);
    const saved = popplerPage(target, 60);
    assert.ok(saved.w > saved.h, `the saved page is shown landscape: ${saved.w} x ${saved.h}`);
    const inside = [COVER[0] + 0.01, COVER[1] + 0.01, COVER[2] - 0.01, COVER[3] - 0.01];
    assert.ok(count(before, inside, dark) > 50, "text lay where the cover went");
    assert.equal(count(saved, inside, dark), 0, "no text is left under the cover");
    // The text lines of this page run down the turned page, and a cover takes out the lines it meets whole:
    // the lines beside it stay, so it is not shifted or turned off its place across.
    for (const [what, beside] of [
      ["left of the cover", [COVER[0] - 0.07, COVER[1], COVER[0] - 0.025, COVER[3]]],
      ["right of the cover", [COVER[2] + 0.025, COVER[1], COVER[2] + 0.07, COVER[3]]],
    ]) {
      const was = count(before, beside, dark);
      assert.ok(was > 50, `text lay ${what}`);
      near(count(saved, beside, dark), was, was * 0.1, `text ${what}`);
    }
    // The line: red along its band, between its ends, nowhere far from it.
    assert.ok(count(saved, [LINE[0] + 0.02, LINE_Y - 0.02, LINE[1] - 0.02, LINE_Y + 0.02], red) > 40, "the line is drawn where it was drawn");
    assert.equal(count(saved, [LINE[0], LINE_Y - 0.2, LINE[1], LINE_Y - 0.05], red), 0, "and not above it");
  });
});
