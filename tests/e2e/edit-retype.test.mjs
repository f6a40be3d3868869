// End-to-end test of retyping a line in the real application: a line of a
// word-processor export is selected on the object layer, its text is replaced
// in the inspector with Cyrillic letters the document's font never drew, the
// line is set again in DejaVu Sans, and poppler extracts the new text from the
// saved file; and new text placed from the text panel is saved as well.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, keys, sleep, waitForFile } from "./harness.mjs";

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

/** The box of the first word `word` on page 1, points from the top-left corner. */
function wordBox(file, word) {
  const xml = execFileSync("pdftotext", ["-bbox", "-f", "1", "-l", "1", file, "-"]).toString();
  const match = new RegExp(`<word xMin="([\\d.]+)" yMin="([\\d.]+)" xMax="([\\d.]+)" yMax="([\\d.]+)">${word}</word>`).exec(xml);
  assert.ok(match, `${word} is on the page`);
  const [xMin, yMin, xMax, yMax] = match.slice(1).map(Number);
  return { xMin, yMin, xMax, yMax };
}

/** Sets a form control's value the way typing does, so React sees it. */
const setValue = (selector, value, event) => `
  const el = document.querySelector(${JSON.stringify(selector)});
  const proto = Object.getPrototypeOf(el);
  Object.getOwnPropertyDescriptor(proto, "value").set.call(el, ${JSON.stringify(value)});
  el.dispatchEvent(new Event(${JSON.stringify(event)}, { bubbles: true }));`;

describe("edit mode text", () => {
  it("retypes a line in DejaVu Sans with Cyrillic text, and the saved file holds the new text", async () => {
    const target = join(desktop.home, "retyped-line.pdf");
    const session = await driver.session([WRITER, `--automation-save-to=${target}`]);
    try {
      const editTab = `return [...document.querySelectorAll('.modes [role="tab"]')].find((b) => b.textContent.trim() === "Правка")`;
      await session.waitFor(`${editTab} !== undefined`, 10_000);
      await session.execute(`${editTab}.click()`);
      await session.waitFor(`return document.querySelector(".page-cell .object-overlay") !== null`);
      await sleep(1500); // the page's objects are listed
      const word = wordBox(WRITER, "This");
      const layer = await session.execute(`const r = document.querySelector(".page-cell .object-overlay").getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };`);
      const px = layer.width / 595.304;
      const x = Math.round(layer.left + ((word.xMin + word.xMax) / 2) * px);
      const y = Math.round(layer.top + ((word.yMin + word.yMax) / 2) * px);
      await session.command("POST", "/actions", {
        actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [
          { type: "pointerMove", x, y, origin: "viewport", duration: 50 }, { type: "pause", duration: 100 },
          { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 },
        ] }],
      });
      // The inspector shows the whole line once its records arrived.
      await session.waitFor(`const a = document.querySelector(".object-panel textarea"); return !!a && a.value.includes("This")`, 10_000);
      await session.execute(setValue(".object-panel textarea", NEW_TEXT, "input"));
      await session.waitFor(`return document.querySelector(".retype select") !== null`, 5_000);
      const dejavu = await session.execute(`return [...document.querySelectorAll(".retype select option")].map((o) => o.value).find((v) => v.endsWith("/DejaVuSans.ttf")) ?? null`);
      assert.ok(dejavu, "DejaVu Sans is offered for Cyrillic text");
      await session.execute(setValue(".retype select", dejavu, "change"));
      await session.waitFor(`return document.querySelector(".retype-button")?.disabled === false`, 5_000);
      await session.execute(`document.querySelector(".retype-button").click()`);
      await session.waitFor(`return document.querySelector(".retype-button") === null && document.querySelector(".object-panel textarea")?.value === ${JSON.stringify(NEW_TEXT)}`, 15_000);
      await sleep(500);
      await session.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [
        { type: "keyDown", value: "\uE009" }, { type: "keyDown", value: "s" }, { type: "keyUp", value: "s" }, { type: "keyUp", value: "\uE009" },
      ] }] });
      await waitForFile(target);
      const text = execFileSync("pdftotext", [target, "-"]).toString();
      assert.ok(text.includes(NEW_TEXT), `the saved page reads the new line: ${JSON.stringify(text)}`);
      assert.ok(!text.includes("This is"), "the old line is gone");
    } catch (error) {
      const shot = await session.command("GET", "/screenshot").catch(() => null);
      if (shot) writeFileSync(join(tmpdir(), "edit-retype-failure.png"), Buffer.from(shot, "base64"));
      throw error;
    } finally {
      await session.close();
    }
  });

  it("places new text in DejaVu Sans from the text panel; the saved file holds it, and after an undo no longer does", async () => {
    const target = join(desktop.home, "placed-text.pdf");
    const session = await driver.session([WRITER, `--automation-save-to=${target}`]);
    const placed = "Новая надпись";
    try {
      const editTab = `return [...document.querySelectorAll('.modes [role="tab"]')].find((b) => b.textContent.trim() === "Правка")`;
      await session.waitFor(`${editTab} !== undefined`, 10_000);
      await session.execute(`${editTab}.click()`);
      await session.waitFor(`return document.querySelector(".page-cell .object-overlay") !== null`);
      await session.execute(`[...document.querySelectorAll(".toolbar button")].find((b) => b.textContent.trim() === "Надпись").click()`);
      await session.waitFor(`return document.querySelector(".text-panel textarea") !== null`);
      await session.execute(setValue(".text-panel textarea", placed, "input"));
      const dejavu = await session.execute(`return [...document.querySelectorAll(".text-panel select option")].map((o) => o.value).find((v) => v.endsWith("/DejaVuSans.ttf")) ?? null`);
      assert.ok(dejavu, "DejaVu Sans is offered");
      await session.execute(setValue(".text-panel .font-chooser select", dejavu, "change"));
      // The glyph check answers after typing rests; then the button turns on.
      await session.waitFor(`return document.querySelector(".text-panel .place-text")?.disabled === false`, 10_000);
      await session.execute(`document.querySelector(".text-panel .place-text").click()`);
      await session.waitFor(`return document.querySelector(".text-panel textarea").value === "" && document.querySelector(".object-box.selected") !== null`, 15_000);
      await keys(session, ["s"], ["\uE009"]);
      await waitForFile(target);
      const text = execFileSync("pdftotext", [target, "-"]).toString();
      assert.ok(text.includes(placed), `the saved page reads the placed text: ${JSON.stringify(text)}`);
      assert.ok(text.includes("This is"), "the old line stays");
      // Undo takes the placed text back: saved again, the page no longer holds it.
      const firstSave = statSync(target).mtimeMs;
      await keys(session, ["z"], ["\uE009"]);
      await keys(session, ["s"], ["\uE009"]);
      const end = Date.now() + 15_000;
      while (statSync(target).mtimeMs === firstSave && Date.now() < end) await sleep(100);
      await sleep(300);
      const undone = execFileSync("pdftotext", [target, "-"]).toString();
      assert.ok(!undone.includes(placed), `undone, the placed text is not saved: ${JSON.stringify(undone)}`);
      assert.ok(undone.includes("This is"), "the old line stays after the undo");
    } catch (error) {
      const shot = await session.command("GET", "/screenshot").catch(() => null);
      if (shot) writeFileSync(join(tmpdir(), "edit-text-failure.png"), Buffer.from(shot, "base64"));
      throw error;
    } finally {
      await session.close();
    }
  });
});
