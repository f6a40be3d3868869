// A live edit in the real window on a page whose content holds a picture
// stored inline (Ghostscript's output), which the engine cannot write back:
// a line dragged with the mouse in edit mode is taken, saved in its new
// place, and the inline picture and the other line stay as they were.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, inSession, keys, waitFor, waitForFile } from "./harness.mjs";
import { liveEditsDone, middleOf, objectLayer, openEditMode, pointAtObject, pointer, pointerMove, wordBox } from "./editMode.mjs";

const CTRL = "\uE009";
const PAGE_WIDTH = 595;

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

/** The page's content as qpdf decodes it. */
const content = (file) => execFileSync("qpdf", ["--show-object=" + pageContents(file), "--filtered-stream-data", file]).toString("latin1");
function pageContents(file) {
  const pages = execFileSync("qpdf", ["--show-pages", file]).toString().split("\n");
  return pages[2].trim().split(" ")[0];
}

describe("a live edit beside an inline picture", () => {
  it("moves a line dragged with the mouse and keeps the picture", async () => {
    const target = join(desktop.home, "inline-picture-moved.pdf");
    const start = { second: wordBox(source, "Second"), inline: wordBox(source, "Inline") };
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
        await keys(session, ["s"], [CTRL]);
        await waitForFile(target, { session });
        await waitFor(() => {
          try {
            return wordBox(target, "Second") !== null;
          } catch {
            return false;
          }
        }, { what: "the saved file to be readable", session });
      },
      "edit-inline-picture",
    );
    execFileSync("qpdf", ["--check", target]);
    const moved = wordBox(target, "Second");
    const px = 1; // the check below is in points
    assert.ok(moved.yMin - start.second.yMin > 60 * px && moved.yMin - start.second.yMin < 100 * px, `the line moved down: ${start.second.yMin} -> ${moved.yMin}`);
    assert.ok(Math.abs(moved.xMin - start.second.xMin) < 2, `the line kept its column: ${start.second.xMin} -> ${moved.xMin}`);
    const inline = wordBox(target, "Inline");
    assert.deepEqual(inline, start.inline, "the other line stays");
    // The picture is still stored inline in the page's content.
    assert.match(content(target), /\bBI\b[\s\S]*\bID\b[\s\S]*\bEI\b/);
  });
});
