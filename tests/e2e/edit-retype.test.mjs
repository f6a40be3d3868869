// End-to-end test of retyping a line in the real application: a line of a
// word-processor export is selected on the object layer, its text is replaced
// in the inspector with Cyrillic letters the document's font never drew, the
// line is set again in DejaVu Sans, and poppler extracts the new text from the
// saved file; and new text placed from the text panel is saved as well.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, FIXTURES, inSession, keys, pointer, waitForFile } from "./harness.mjs";
import { liveEditsDone, middleOf, objectLayer, openEditMode, placeText, pointAtObject, pointerMove, setValue, wordBox } from "./editMode.mjs";

const WRITER = join(FIXTURES, "libre-office-link.pdf");
const NEW_TEXT = "Привет, мир";

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});


describe("edit mode text", () => {
  it("retypes a line in DejaVu Sans with Cyrillic text, and the saved file holds the new text", async () => {
    const target = join(desktop.home, "retyped-line.pdf");
    await inSession(driver, [WRITER, `--automation-save-to=${target}`], async (session) => {
      await openEditMode(session);
      const { x, y } = middleOf(await objectLayer(session, 595.304), wordBox(WRITER, "This"));
      await pointAtObject(session, { x, y });
      await pointer(session, [pointerMove(x, y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]);
      // The inspector shows the whole line once its records arrived.
      await session.waitFor(`const a = document.querySelector(".object-panel textarea"); return !!a && a.value.includes("This")`);
      await session.execute(setValue(".object-panel textarea", NEW_TEXT, "input"));
      // The installed fonts are listed once the backend has read them.
      const dejavu = await session.waitFor(
        `return [...document.querySelectorAll(".retype select option")].map((o) => o.value).find((v) => v.endsWith("/DejaVuSans.ttf")) ?? null`,
        { what: "DejaVu Sans to be offered for Cyrillic text" },
      );
      await session.execute(setValue(".retype select", dejavu, "change"));
      await session.waitFor(`return document.querySelector(".retype-button")?.disabled === false`);
      await session.clickWhenReady(`document.querySelector(".retype-button")`);
      await session.waitFor(`return document.querySelector(".retype-button") === null && document.querySelector(".object-panel textarea")?.value === ${JSON.stringify(NEW_TEXT)}`);
      await liveEditsDone(session);
      await keys(session, ["s"], [CTRL]);
      await waitForFile(target);
    }, "edit-retype-failure");
    const text = execFileSync("pdftotext", [target, "-"]).toString();
    assert.ok(text.includes(NEW_TEXT), `the saved page reads the new line: ${JSON.stringify(text)}`);
    assert.ok(!text.includes("This is"), "the old line is gone");
  });

  it("places new text in DejaVu Sans from the text panel; the saved file holds it, and after an undo no longer does", async () => {
    const target = join(desktop.home, "placed-text.pdf");
    const placed = "Новая надпись";
    await inSession(driver, [WRITER, `--automation-save-to=${target}`], async (session) => {
      await openEditMode(session);
      await placeText(session, placed);
      await keys(session, ["s"], [CTRL]);
      const firstSave = await waitForFile(target);
      const text = execFileSync("pdftotext", [target, "-"]).toString();
      assert.ok(text.includes(placed), `the saved page reads the placed text: ${JSON.stringify(text)}`);
      assert.ok(text.includes("This is"), "the old line stays");
      // Undo takes the placed text back (it is hidden, and left out of the file): saved again, the page no longer holds it.
      await keys(session, ["z"], [CTRL]);
      await session.waitFor(`return document.querySelector(".object-box.hidden") !== null`);
      await keys(session, ["s"], [CTRL]);
      await waitForFile(target, { replacing: firstSave });
    }, "edit-text-failure");
    const undone = execFileSync("pdftotext", [target, "-"]).toString();
    assert.ok(!undone.includes(placed), `undone, the placed text is not saved: ${JSON.stringify(undone)}`);
    assert.ok(undone.includes("This is"), "the old line stays after the undo");
  });
});
