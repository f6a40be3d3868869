// The crop dialog's "Готово" in the real window: a margin typed into
// "Обрезка полей" is taken at once, and "Готово" then closes the dialog, as
// the numbering dialog's "Готово" does; the crop stays set. In both
// languages, at both window sizes; the saved file carries the crop.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, FIXTURES, inSession, keys, revealTool, screenshot, waitForFile } from "./harness.mjs";
import { LANGS, resize, SIZES, switchLanguage, word } from "./windowFit.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

/** Clicks what `finder` answers, as WebDriver clicks (the real pointer), through "Ещё ▾" when the bar hid it. */
async function clickFound(session, finder) {
  await session.waitFor(`return (() => { ${finder} })() != null`);
  await revealTool(session, finder);
  const element = await session.execute(finder);
  await session.command("POST", `/element/${element[ELEMENT]}/click`, {});
}

const DIALOG = `document.querySelector(".settings.crop")`;
const button = (text, scope) =>
  `return [...${scope}.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(text)});`;

describe("the crop dialog", () => {
  it("'Готово' closes it and keeps the crop", async () => {
    const target = join(desktop.home, "cropped.pdf");
    await inSession(
      driver,
      [FOUR, `--automation-save-to=${target}`],
      async (session) => {
        await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
        await clickFound(session, `return document.querySelectorAll(".modes button")[3];`);
        await session.waitFor(`return document.querySelector(".stage.composer") !== null`);
        let margin = 5;
        for (const lang of LANGS) {
          if (lang === "en") await switchLanguage(session, "en");
          for (const [width, height] of SIZES) {
            await resize(session, width, height);
            const title = word(lang, "Убрать поля: кайму скана, пустые края чертежа", "Remove margins: a scan's border, a drawing's empty edges");
            await clickFound(session, `return document.querySelector(${JSON.stringify(`.toolbar button[title="${title}"]`)});`);
            await session.waitFor(`return ${DIALOG} !== null`);
            // A margin typed with the keys is taken at once: the crop exists, so the main button reads "Готово".
            const field = await session.execute(`return ${DIALOG}.querySelector("input")`);
            await session.command("POST", `/element/${field[ELEMENT]}/click`, {});
            await keys(session, ["a"], [CTRL]);
            margin += 1;
            await keys(session, [...String(margin), "\uE004"]);
            const done = word(lang, "Готово", "Done");
            await session.waitFor(`return (() => { ${button(done, DIALOG)} })() != null`);
            await screenshot(session, `crop-dialog-${lang}-${width}x${height}`);
            await clickFound(session, button(done, DIALOG));
            await session.waitFor(`return ${DIALOG} === null && document.querySelector(".settings-overlay") === null`, {
              what: `the crop dialog to close on "${done}" (${lang}, ${width}x${height})`,
            });
          }
        }
        assert.equal(margin, 9);
        await keys(session, ["s"], [CTRL]);
        await waitForFile(target, { session });
      },
      "crop-dialog-failure",
    );
    // The last margin typed, 9 % on the left, is in the saved page's crop box (points of an A4 page).
    const crop = /Page\s+1 CropBox:\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)/.exec(
      execFileSync("pdfinfo", ["-box", "-f", "1", "-l", "1", target]).toString(),
    );
    assert.ok(crop, "the saved page has a crop box");
    const [x0, , x1] = crop.slice(1).map(Number);
    assert.ok(Math.abs(x0 - 0.09 * 595.28) < 1 && x1 > 590, `9 % off the left edge: ${crop[0]}`);
  });
});
