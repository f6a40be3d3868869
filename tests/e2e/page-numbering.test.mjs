// Page numbers through the window as a person sets them: Pages mode, the
// "Нумерация" button, the "1 / 24" look, "Готово"; the reading view
// shows the numbers over the pages, and the file saved with Ctrl+S carries
// them as text on every page (pdftotext) and passes qpdf's check.
// Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, FIXTURES, inSession, keys, revealTool, screenshot, waitForFile } from "./harness.mjs";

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

const withSession = (args, test) => inSession(driver, args, test, "page-numbering-failure");

/**
 * Clicks the first element that `finder` (a function body answering an
 * element or nothing) answers once it is there, as WebDriver clicks: in the
 * middle of the element, refused when something else would take the click
 * there. A tool the toolbar has no room for is reached through its
 * "Ещё ▾" menu.
 */
async function clickFound(session, finder) {
  await session.waitFor(`return (() => { ${finder} })() != null`);
  await revealTool(session, finder);
  const element = await session.execute(finder);
  await session.command("POST", `/element/${element[ELEMENT]}/click`, {});
}

const button = (text, scope = "document") =>
  `return [...${scope}.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(text)});`;

// In content order: poppler's layout pass reads the short line "1 / 4" as "1/4".
const pageText = (file, page) => execFileSync("pdftotext", ["-raw", "-f", `${page}`, "-l", `${page}`, file, "-"]).toString();
const pageCount = (file) => Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [file]).toString())[1]);

describe("page numbering", () => {
  it("the \"1 / 4\" look chosen in the numbering dialog is shown on the pages and saved on every page", async () => {
    const target = join(desktop.home, "numbered.pdf");
    await withSession([FOUR, `--automation-save-to=${target}`], async (session) => {
      await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
      await clickFound(session, button("Страницы", 'document.querySelector(".modes")'));
      await session.waitFor(`return document.querySelector(".modes button.active")?.textContent === "Страницы"`);
      await clickFound(session, `return document.querySelector('.toolbar button[title="Проставить номера листов"]');`);
      const dialog = 'document.querySelector(".settings.numbering")';
      // The sample shows the document's own page count.
      await clickFound(session, button("1 / 4", dialog));
      await session.waitFor(`return ${dialog}.querySelector(".numbering-formats button.active")?.textContent === "1 / 4"`);
      // The chosen look and place stand out from the others.
      for (const row of [".numbering-formats", ".numbering-places"]) {
        const [chosen, others] = await session.execute(
          `const buttons = [...${dialog}.querySelectorAll(arguments[0] + " button")];
           const look = (b) => getComputedStyle(b).backgroundColor + " " + getComputedStyle(b).borderColor;
           return [buttons.filter((b) => b.getAttribute("aria-pressed") === "true").map(look), buttons.filter((b) => b.getAttribute("aria-pressed") !== "true").map(look)];`,
          row,
        );
        assert.equal(chosen.length, 1, row);
        assert.ok(!others.includes(chosen[0]), `${row}: the chosen button looks like the others (${chosen[0]})`);
      }
      // Every choice is sent at once: the tab is numbered now, so the main
      // button reads "Готово" and removing is offered.
      await session.waitFor(`return [...${dialog}.querySelectorAll("button")].some((b) => b.textContent.trim() === "Убрать нумерацию")`);
      await screenshot(session, "page-numbering-dialog");
      // "Готово" finishes: the dialog closes.
      await clickFound(session, button("Готово", dialog));
      await session.waitFor(`return document.querySelector(".settings.numbering") === null`);
      assert.equal(await session.execute(`return document.querySelector('.toolbar button[title="Проставить номера листов"]').classList.contains("active")`), true);

      // Back to reading: the first page shows its number over the paper.
      await keys(session, ["\uE00C"]);
      await session.waitFor(`return document.querySelector(".modes button.active")?.textContent === "Просмотр"`);
      await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .page-number')?.textContent === "1 / 4"`);
      await session.execute(`document.querySelector('.page-cell[data-page="1"] .page-number').scrollIntoView({ block: "center" }); return 1;`);
      await session.painted();
      await screenshot(session, "page-numbering-reading");

      await keys(session, ["s"], [CTRL]);
      await waitForFile(target);
    });
    assert.match(execFileSync("qpdf", ["--check", target]).toString(), /No syntax or stream encoding errors found/);
    assert.equal(pageCount(target), 4);
    for (let page = 1; page <= 4; page++) {
      const text = pageText(target, page);
      assert.match(text, new RegExp(`^${page} / 4$`, "m"), `page ${page} carries "${page} / 4"`);
      // Each page carries its own number only.
      for (let other = 1; other <= 4; other++) if (other !== page) assert.doesNotMatch(text, new RegExp(`^${other} / 4$`, "m"));
    }
  });

  it("a dialog's number field reads a comma as the point; Escape puts the field back, and only the next Escape closes the dialog", async () => {
    await withSession([FOUR], async (session) => {
      await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
      await clickFound(session, button("Страницы", 'document.querySelector(".modes")'));
      await session.waitFor(`return document.querySelector(".modes button.active")?.textContent === "Страницы"`);
      await clickFound(session, `return document.querySelector('.toolbar button[title="Проставить номера листов"]');`);
      const field = (label) =>
        `return [...document.querySelectorAll(".settings.numbering label")].find((l) => l.querySelector("span")?.textContent === ${JSON.stringify(label)})?.querySelector("input");`;
      const value = (label) => session.execute(`return (() => { ${field(label)} })().value`);

      // "Отступ" 30,5 is 30.5 points: shown so once the field is left.
      await clickFound(session, field("Отступ"));
      await keys(session, ["a"], [CTRL]);
      await keys(session, [..."30,5", "\uE004"]);
      await session.waitFor(`return (() => { ${field("Отступ")} })().value === "30.5"`, { what: "the margin read as 30.5" });

      // Escape while typing a size puts the old size back and leaves the dialog open.
      const size = await value("Кегль");
      await clickFound(session, field("Кегль"));
      await keys(session, ["a"], [CTRL]);
      await keys(session, ["2", "7"]);
      await session.waitFor(`return (() => { ${field("Кегль")} })().value === "27"`);
      await keys(session, ["\uE00C"]);
      await session.waitFor(`return (() => { ${field("Кегль")} })().value === ${JSON.stringify(size)}`, { what: "the size put back" });
      await session.painted();
      assert.ok(await session.execute(`return document.querySelector(".settings.numbering") !== null`), "the dialog stays open");
      await screenshot(session, "page-numbering-escape-in-field");
      await keys(session, ["\uE00C"]);
      await session.waitFor(`return document.querySelector(".settings.numbering") === null`, { what: "the dialog closed" });
      // The margin typed with a comma stays in the tab's numbering.
      await clickFound(session, `return document.querySelector('.toolbar button[title="Проставить номера листов"]');`);
      assert.equal(await value("Отступ"), "30.5");
    });
  });
});
