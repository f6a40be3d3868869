// End-to-end tests of the edit mode in the real application: a text line of a
// word-processor export is dragged with the mouse on the object layer, or
// widened by its right handle, the document is saved, and poppler reads the
// line at its new place and width.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, sleep, waitForFile } from "./harness.mjs";

const WRITER = join(FIXTURES, "libre-office-link.pdf");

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

describe("edit mode", () => {
  it("moves a text line with the mouse, and the saved file shows it moved", async () => {
    const target = join(desktop.home, "moved-line.pdf");
    const session = await driver.session([WRITER, `--automation-save-to=${target}`]);
    try {
      const editTab = `return [...document.querySelectorAll('.modes [role="tab"]')].find((b) => b.textContent.trim() === "Правка")`;
      await session.waitFor(`${editTab} !== undefined`, 10_000);
      await session.execute(`${editTab}.click()`);
      await session.waitFor(`return document.querySelector(".page-cell .object-overlay") !== null`);
      await sleep(1500); // the page's objects are listed
      const before = wordBox(WRITER, "This");
      const layer = await session.execute(`const r = document.querySelector(".page-cell .object-overlay").getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };`);
      const pageWidthPt = 595.304;
      const px = layer.width / pageWidthPt;
      const x = Math.round(layer.left + ((before.xMin + before.xMax) / 2) * px);
      const y = Math.round(layer.top + ((before.yMin + before.yMax) / 2) * px);
      const move = (mx, my) => ({ type: "pointerMove", x: mx, y: my, origin: "viewport", duration: 50 });
      await session.command("POST", "/actions", {
        actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [
          move(x, y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 },
          move(x + 40, y + 30), move(x + 80, y + 60), move(x + 120, y + 90), { type: "pause", duration: 100 },
          { type: "pointerUp", button: 0 },
        ] }],
      });
      await session.waitFor(`return document.querySelector(".object-box.selected") !== null`);
      await sleep(1000); // the live edit reaches the document
      await session.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [
        { type: "keyDown", value: "\uE009" }, { type: "keyDown", value: "s" }, { type: "keyUp", value: "s" }, { type: "keyUp", value: "\uE009" },
      ] }] });
      await waitForFile(target);
      const after = wordBox(target, "This");
      // 120 x 90 pixels at the page's scale, give or take a snap of 6 pixels.
      const tolerance = 7 / px;
      assert.ok(Math.abs(after.xMin - before.xMin - 120 / px) <= tolerance, `moved right: ${before.xMin} -> ${after.xMin}`);
      assert.ok(Math.abs(after.yMin - before.yMin - 90 / px) <= tolerance, `moved down: ${before.yMin} -> ${after.yMin}`);
    } catch (error) {
      const shot = await session.command("GET", "/screenshot").catch(() => null);
      if (shot) (await import("node:fs")).writeFileSync(join((await import("node:os")).tmpdir(), "edit-mode-failure.png"), Buffer.from(shot, "base64"));
      throw error;
    } finally {
      await session.close();
    }
  });

  it("resizes a text line by its right handle, and the saved file shows it wider", async () => {
    const target = join(desktop.home, "resized-line.pdf");
    const session = await driver.session([WRITER, `--automation-save-to=${target}`]);
    try {
      const editTab = `return [...document.querySelectorAll('.modes [role="tab"]')].find((b) => b.textContent.trim() === "Правка")`;
      await session.waitFor(`${editTab} !== undefined`, 10_000);
      await session.execute(`${editTab}.click()`);
      await session.waitFor(`return document.querySelector(".page-cell .object-overlay") !== null`);
      await sleep(1500); // the page's objects are listed
      const first = wordBox(WRITER, "This");
      const last = wordBox(WRITER, "blog.");
      const layer = await session.execute(`const r = document.querySelector(".page-cell .object-overlay").getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };`);
      const px = layer.width / 595.304;
      const x = Math.round(layer.left + ((first.xMin + first.xMax) / 2) * px);
      const y = Math.round(layer.top + ((first.yMin + first.yMax) / 2) * px);
      const step = (mx, my) => ({ type: "pointerMove", x: mx, y: my, origin: "viewport", duration: 50 });
      await session.command("POST", "/actions", {
        actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [
          step(x, y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 },
        ] }],
      });
      await session.waitFor(`return document.querySelectorAll(".object-overlay .object-handle").length === 8`);
      // The east handle (fourth of the eight) dragged 100 pixels to the right.
      const handle = await session.execute(`const r = document.querySelectorAll(".object-overlay .object-handle")[3].getBoundingClientRect();
        return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`);
      await session.command("POST", "/actions", {
        actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [
          step(handle.x, handle.y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 },
          step(handle.x + 50, handle.y), step(handle.x + 100, handle.y), { type: "pause", duration: 100 },
          { type: "pointerUp", button: 0 },
        ] }],
      });
      await sleep(1500); // the live edits reach the document
      await session.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [
        { type: "keyDown", value: "\uE009" }, { type: "keyDown", value: "s" }, { type: "keyUp", value: "s" }, { type: "keyUp", value: "\uE009" },
      ] }] });
      await waitForFile(target);
      const firstAfter = wordBox(target, "This");
      const lastAfter = wordBox(target, "blog.");
      const tolerance = 7 / px;
      assert.ok(Math.abs(firstAfter.xMin - first.xMin) <= tolerance, `the left edge stays: ${first.xMin} -> ${firstAfter.xMin}`);
      assert.ok(Math.abs(lastAfter.xMax - last.xMax - 100 / px) <= tolerance, `the right edge follows the handle: ${last.xMax} -> ${lastAfter.xMax}`);
    } catch (error) {
      const shot = await session.command("GET", "/screenshot").catch(() => null);
      if (shot) (await import("node:fs")).writeFileSync(join((await import("node:os")).tmpdir(), "edit-resize-failure.png"), Buffer.from(shot, "base64"));
      throw error;
    } finally {
      await session.close();
    }
  });

  it("the inspector's Убрать takes the selected line out of the saved file", async () => {
    const target = join(desktop.home, "removed-line.pdf");
    const session = await driver.session([WRITER, `--automation-save-to=${target}`]);
    try {
      const editTab = `return [...document.querySelectorAll('.modes [role="tab"]')].find((b) => b.textContent.trim() === "Правка")`;
      await session.waitFor(`${editTab} !== undefined`, 10_000);
      await session.execute(`${editTab}.click()`);
      await session.waitFor(`return document.querySelector(".page-cell .object-overlay") !== null`);
      await sleep(1500); // the page's objects are listed
      const word = wordBox(WRITER, "This");
      const layer = await session.execute(`const r = document.querySelector(".page-cell .object-overlay").getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width };`);
      const px = layer.width / 595.304;
      const x = Math.round(layer.left + ((word.xMin + word.xMax) / 2) * px);
      const y = Math.round(layer.top + ((word.yMin + word.yMax) / 2) * px);
      await session.command("POST", "/actions", {
        actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [
          { type: "pointerMove", x, y, origin: "viewport", duration: 50 }, { type: "pause", duration: 100 },
          { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 },
        ] }],
      });
      const remove = `return [...document.querySelectorAll(".object-panel .panel-actions button")].find((b) => b.textContent === "Убрать")`;
      await session.waitFor(`${remove} !== undefined`);
      await session.execute(`${remove}.click()`);
      await session.waitFor(`return document.querySelector(".object-box.hidden") !== null`);
      await session.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [
        { type: "keyDown", value: "\uE009" }, { type: "keyDown", value: "s" }, { type: "keyUp", value: "s" }, { type: "keyUp", value: "\uE009" },
      ] }] });
      await waitForFile(target);
      const text = execFileSync("pdftotext", [target, "-"]).toString();
      assert.ok(!text.includes("This"), `the line is gone: ${JSON.stringify(text)}`);
    } catch (error) {
      const shot = await session.command("GET", "/screenshot").catch(() => null);
      if (shot) (await import("node:fs")).writeFileSync(join((await import("node:os")).tmpdir(), "edit-remove-failure.png"), Buffer.from(shot, "base64"));
      throw error;
    } finally {
      await session.close();
    }
  });
});
