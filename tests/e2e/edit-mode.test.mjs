// End-to-end tests of the edit mode in the real application: a text line of a
// word-processor export is dragged with the mouse on the object layer, or
// widened by its right handle, the document is saved, and poppler reads the
// line at its new place and width.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, FIXTURES, inSession, keys, pointer, waitForFile } from "./harness.mjs";
import { liveEditsDone, middleOf, objectLayer, openEditMode, pointAtObject, pointerMove, wordBox } from "./editMode.mjs";

const WRITER = join(FIXTURES, "libre-office-link.pdf");
const PAGE_WIDTH_PT = 595.304;

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

describe("edit mode", () => {
  it("moves a text line with the mouse, and the saved file shows it moved", async () => {
    const target = join(desktop.home, "moved-line.pdf");
    const before = wordBox(WRITER, "This");
    let px;
    await inSession(driver, [WRITER, `--automation-save-to=${target}`], async (session) => {
      await openEditMode(session);
      const layer = await objectLayer(session, PAGE_WIDTH_PT);
      px = layer.px;
      const { x, y } = middleOf(layer, before);
      await pointAtObject(session, { x, y });
      await pointer(session, [
        pointerMove(x, y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 },
        pointerMove(x + 40, y + 30), pointerMove(x + 80, y + 60), pointerMove(x + 120, y + 90), { type: "pause", duration: 100 },
        { type: "pointerUp", button: 0 },
      ]);
      await session.waitFor(`return document.querySelector(".object-box.selected") !== null`);
      await liveEditsDone(session);
      await keys(session, ["s"], [CTRL]);
      await waitForFile(target);
    }, "edit-mode-move-failure");
    const after = wordBox(target, "This");
    // 120 x 90 pixels at the page's scale, give or take a snap of 6 pixels.
    const tolerance = 7 / px;
    assert.ok(Math.abs(after.xMin - before.xMin - 120 / px) <= tolerance, `moved right: ${before.xMin} -> ${after.xMin}`);
    assert.ok(Math.abs(after.yMin - before.yMin - 90 / px) <= tolerance, `moved down: ${before.yMin} -> ${after.yMin}`);
  });

  it("resizes a text line by its right handle, and the saved file shows it wider", async () => {
    const target = join(desktop.home, "resized-line.pdf");
    const first = wordBox(WRITER, "This");
    const last = wordBox(WRITER, "blog.");
    let px;
    await inSession(driver, [WRITER, `--automation-save-to=${target}`], async (session) => {
      await openEditMode(session);
      const layer = await objectLayer(session, PAGE_WIDTH_PT);
      px = layer.px;
      const { x, y } = middleOf(layer, first);
      await pointAtObject(session, { x, y });
      await pointer(session, [pointerMove(x, y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]);
      await session.waitFor(`return document.querySelectorAll(".object-overlay .object-handle").length === 8`);
      // The east handle (fourth of the eight) dragged 100 pixels to the right.
      const handle = await session.execute(`const r = document.querySelectorAll(".object-overlay .object-handle")[3].getBoundingClientRect();
        return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`);
      await pointer(session, [
        pointerMove(handle.x, handle.y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 },
        pointerMove(handle.x + 50, handle.y), pointerMove(handle.x + 100, handle.y), { type: "pause", duration: 100 },
        { type: "pointerUp", button: 0 },
      ]);
      await liveEditsDone(session);
      await keys(session, ["s"], [CTRL]);
      await waitForFile(target);
    }, "edit-mode-resize-failure");
    const firstAfter = wordBox(target, "This");
    const lastAfter = wordBox(target, "blog.");
    const tolerance = 7 / px;
    assert.ok(Math.abs(firstAfter.xMin - first.xMin) <= tolerance, `the left edge stays: ${first.xMin} -> ${firstAfter.xMin}`);
    assert.ok(Math.abs(lastAfter.xMax - last.xMax - 100 / px) <= tolerance, `the right edge follows the handle: ${last.xMax} -> ${lastAfter.xMax}`);
  });

  it("the inspector's Убрать takes the selected line out of the saved file", async () => {
    const target = join(desktop.home, "removed-line.pdf");
    await inSession(driver, [WRITER, `--automation-save-to=${target}`], async (session) => {
      await openEditMode(session);
      const { x, y } = middleOf(await objectLayer(session, PAGE_WIDTH_PT), wordBox(WRITER, "This"));
      await pointAtObject(session, { x, y });
      await pointer(session, [pointerMove(x, y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]);
      const remove = `return [...document.querySelectorAll(".object-panel .panel-actions button")].find((b) => b.textContent === "Убрать")`;
      await session.waitFor(`${remove} !== undefined`);
      await session.execute(`${remove}.click()`);
      await session.waitFor(`return document.querySelector(".object-box.hidden") !== null`);
      await keys(session, ["s"], [CTRL]);
      await waitForFile(target);
    }, "edit-mode-remove-failure");
    const text = execFileSync("pdftotext", [target, "-"]).toString();
    assert.ok(!text.includes("This"), `the line is gone: ${JSON.stringify(text)}`);
  });
});
