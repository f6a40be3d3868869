// A live edit in the real window on a page whose content holds a picture
// stored inline (Ghostscript's output): a line dragged with the mouse in edit
// mode is taken, a text placed from the text panel beside it, and the saved
// page has the line in its new place and the new text while the inline
// picture, the other line and every other pixel stay as they were.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, FIXTURES, inSession, keys, pointer, screenshot, waitFor, waitForFile } from "./harness.mjs";
import { liveEditsDone, middleOf, objectLayer, openEditMode, placeText, pointAtObject, pointerMove, wordBox } from "./editMode.mjs";

const PAGE_WIDTH = 595;
const PLACED = "Zephyrquill";


let desktop;
let driver;
let source;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
  source = join(desktop.home, "inline-picture.pdf");
  copyFileSync(join(FIXTURES, "gs-inline-image.pdf"), source);
});
after(async () => {
  await desktop?.stop();
});

/** The file with its streams unpacked, as qpdf writes it for reading. */
const unpacked = (file) => execFileSync("qpdf", ["--qdf", "--object-streams=disable", file, "-"]).toString("latin1");

/** Page 1 drawn by poppler at 72 dpi: width, height and RGB bytes. */
function drawn(file, out) {
  execFileSync("pdftoppm", ["-r", "72", "-f", "1", "-l", "1", "-singlefile", file, out]);
  const bytes = readFileSync(`${out}.ppm`);
  const header = bytes.subarray(0, 20).toString("latin1").split(/\s+/);
  const [width, height] = [Number(header[1]), Number(header[2])];
  return { width, height, rgb: bytes.subarray(bytes.length - width * height * 3) };
}

/** Pixels more than a few shades apart outside `boxes` (points from the top-left, padded by 3). */
function changedOutside(a, b, boxes) {
  assert.deepEqual([a.width, a.height], [b.width, b.height]);
  const inside = (x, y) => boxes.some((box) => x >= box.xMin - 3 && x <= box.xMax + 3 && y >= box.yMin - 3 && y <= box.yMax + 3);
  let outside = 0;
  let within = 0;
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const at = (y * a.width + x) * 3;
      const most = Math.max(...[0, 1, 2].map((c) => Math.abs(a.rgb[at + c] - b.rgb[at + c])));
      if (most > 48) inside(x, y) ? within++ : outside++;
    }
  }
  return { outside, within };
}

describe("a live edit beside an inline picture", () => {
  it("moves a line dragged with the mouse, places a text beside it and keeps the picture and the rest of the page", async () => {
    const target = join(desktop.home, "inline-picture-moved.pdf");
    const start = { second: wordBox(source, "Second"), text: wordBox(source, "text"), inline: wordBox(source, "Inline") };
    await inSession(
      driver,
      [source, `--automation-save-to=${target}`],
      async (session) => {
        await openEditMode(session);
        const layer = await objectLayer(session, PAGE_WIDTH);
        const from = middleOf(layer, start.second);
        await pointAtObject(session, from);
        const down = Math.round(80 * layer.px);
        const steps = Array.from({ length: 4 }, (_, i) => pointerMove(from.x, from.y + (down * (i + 1)) / 4));
        await pointer(session, [pointerMove(from.x, from.y), { type: "pointerDown", button: 0 }, ...steps, { type: "pause", duration: 50 }, { type: "pointerUp", button: 0 }]);
        await liveEditsDone(session);
        assert.equal(await session.execute(`return document.querySelector(".statusbar .err")?.textContent ?? ""`), "");
        await screenshot(session, "edit-inline-picture-moved");
        // A text placed beside the pending move goes into the page's own content too.
        await placeText(session, PLACED);
        assert.equal(await session.execute(`return document.querySelector(".statusbar .err")?.textContent ?? ""`), "");
        await keys(session, ["s"], [CTRL]);
        await waitForFile(target, { session });
        await waitFor(
          () => {
            try {
              return wordBox(target, "Second") !== null;
            } catch {
              return false;
            }
          },
          { what: "the saved file to be readable", session },
        );
        await screenshot(session, "edit-inline-picture-saved");
      },
      "edit-inline-picture",
    );
    assert.match(execFileSync("qpdf", ["--check", target]).toString(), /No syntax or stream encoding errors found/);
    const moved = wordBox(target, "Second");
    assert.ok(moved.yMin - start.second.yMin > 60 && moved.yMin - start.second.yMin < 100, `the line moved down: ${start.second.yMin} -> ${moved.yMin}`);
    assert.ok(Math.abs(moved.xMin - start.second.xMin) < 2, `the line kept its column: ${start.second.xMin} -> ${moved.xMin}`);
    assert.deepEqual(wordBox(target, "Inline"), start.inline, "the other line stays");
    const text = execFileSync("pdftotext", [target, "-"]).toString();
    assert.match(text, /Inline picture below/);
    assert.match(text, /Second line of text/);
    const placed = wordBox(target, PLACED);
    assert.ok(placed, "the placed text is in the saved file");
    // The picture is still stored inline in the page's content.
    assert.match(unpacked(target), /\bBI\b[\s\S]*\bID\b[\s\S]*\bEI\b/);
    // Only the line's old and new places differ on the drawn page.
    const line = (box) => ({ xMin: box.xMin, yMin: box.yMin, xMax: start.text.xMax, yMax: box.yMax });
    const difference = changedOutside(drawn(source, join(desktop.home, "before")), drawn(target, join(desktop.home, "after")), [
      line(start.second),
      line(moved),
      placed,
    ]);
    assert.equal(difference.outside, 0, "no pixel outside the line's places changed");
    assert.ok(difference.within > 50, `the line's places changed: ${difference.within} pixels`);
  });
});
