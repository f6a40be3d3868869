// End-to-end test of how a failure is worded, in the real application: the
// title of Ghostscript's page (which stores a picture inline) is dragged,
// which is taken, and the copy is saved into a "folder" that is a file, which
// fails. The status bar says why in the program's own words, as a sentence
// (a capital after the full stop), wholly in the interface's language, and
// names no engine; checked in both languages at both window sizes. A save
// the document refuses (a crop by content that would leave nothing of a
// page) says so in its own words too, not as a damaged file.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, FIXTURES, inSession, keys, revealTool, screenshot } from "./harness.mjs";
import {
  liveEditsDone,
  middleOf,
  objectLayer,
  openEditMode,
  pointAtObject,
  wordBox,
} from "./editMode.mjs";
import { drag } from "./pageActions.mjs";
import { assemblePdf } from "./signatureFixtures.mjs";
import { LANGS, resize, SIZES, switchLanguage, word } from "./windowFit.mjs";


let desktop;
let driver;
let file;
let target;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
  file = join(desktop.home, "note.pdf");
  copyFileSync(join(FIXTURES, "ghostscript-inline-image.pdf"), file);
  // A path under a regular file: no folder is there to save into.
  target = join(file, "saved.pdf");
});
after(async () => {
  await desktop?.stop();
});

const FAILURE = {
  ru: "Не удалось сохранить файл. Не удалось сохранить «saved.pdf»: часть пути не является папкой",
  en: "The file could not be saved. Could not save “saved.pdf”: a part of the path is not a folder",
};

describe("a failure's words", () => {
  it("are one sentence after another in the interface's language, naming no engine", async () => {
    await inSession(
      driver,
      [file, `--automation-save-to=${target}`],
      async (session) => {
        await openEditMode(session);
        const layer = await objectLayer(session, 420);
        const title = middleOf(layer, wordBox(file, "Quarterly"));
        await pointAtObject(session, title);
        await drag(session, title, { x: title.x + 30, y: title.y + 40 });
        // The page's picture stored inline does not stop the edit.
        await liveEditsDone(session);
        assert.equal(
          await session.execute(`return document.querySelector(".statusbar .err")?.textContent ?? ""`),
          "",
        );
        await keys(session, ["s"], [CTRL]);
        await session.waitFor(
          `return document.querySelector(".statusbar .err")?.textContent === ${JSON.stringify(FAILURE.ru)}`,
          {
            what: "the failure, worded in Russian",
          },
        );
        for (const lang of LANGS) {
          if (lang === "en") await switchLanguage(session, "en");
          const shown = word(lang, FAILURE.ru, FAILURE.en);
          await session.waitFor(
            `return document.querySelector(".statusbar .err")?.textContent === ${JSON.stringify(shown)}`,
            {
              what: `the failure in ${lang}`,
            },
          );
          const text = await session.execute(
            `return document.querySelector(".statusbar .err").textContent`,
          );
          assert.doesNotMatch(text, /PDFium/);
          // Every sentence starts with a capital; in English no Russian word is left.
          for (const sentence of text.split(". ").slice(1))
            assert.match(sentence, /^\p{Lu}/u, sentence);
          if (lang === "en") assert.doesNotMatch(text, /[А-Яа-яЁё]/);
          for (const [width, height] of SIZES) {
            await resize(session, width, height);
            // Cut to the bar's width, the whole text is in its tooltip.
            assert.equal(
              await session.execute(
                `return document.querySelector(".statusbar .err").title`,
              ),
              shown,
            );
            await screenshot(session, `error-words-${lang}-${width}x${height}`);
          }
        }
      },
      "error-words-failure",
    );
  });
});

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const CROP = `document.querySelector(".settings.crop")`;

/** Clicks what `finder` answers, as WebDriver clicks (the real pointer), through "Ещё ▾" when the bar hid it. */
async function clickFound(session, finder) {
  await session.waitFor(`return (() => { ${finder} })() != null`);
  await revealTool(session, finder);
  const element = await session.execute(finder);
  await session.command("POST", `/element/${element[ELEMENT]}/click`, {});
}

const REFUSAL = {
  ru: "Так здесь нельзя. Поля обрезки больше самого листа: от страницы ничего не осталось бы",
  en: "That cannot be done here. The crop margins are larger than the sheet: nothing of the page would be left",
};

describe("a refusal's words", () => {
  it("say what cannot be done, not that the file is damaged", async () => {
    // A page whose only drawing is a dot 4 points wide: cropped to its content
    // with 45 % margins on each side, a tenth of the dot would be left.
    const dot = join(desktop.home, "dot.pdf");
    const content = "0 0 0 rg 300 400 4 4 re f";
    writeFileSync(
      dot,
      assemblePdf([
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
        `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
      ]),
    );
    const saved = join(desktop.home, "dot-cropped.pdf");
    await inSession(
      driver,
      [dot, `--automation-save-to=${saved}`],
      async (session) => {
        await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
        // The window keeps the language the test before chose.
        await switchLanguage(session, "ru");
        await clickFound(session, `return document.querySelectorAll(".modes button")[3];`);
        await session.waitFor(`return document.querySelector(".stage.composer") !== null`);
        await clickFound(
          session,
          `return document.querySelector('.toolbar button[title="Убрать поля: кайму скана, пустые края чертежа"]');`,
        );
        await session.waitFor(`return ${CROP} !== null`);
        for (let side = 0; side < 4; side++) {
          const field = await session.execute(`return ${CROP}.querySelectorAll(".crop-fields input")[${side}]`);
          await session.command("POST", `/element/${field[ELEMENT]}/click`, {});
          await keys(session, ["a"], [CTRL]);
          await keys(session, ["4", "5", "\uE004"]);
        }
        await clickFound(session, `return ${CROP}.querySelector(".crop-content input");`);
        await session.waitFor(`return ${CROP}.querySelector(".crop-content input").checked`);
        await clickFound(session, `return [...${CROP}.querySelectorAll("button")].find((b) => b.textContent.trim() === "Готово");`);
        await session.waitFor(`return ${CROP} === null`);
        await keys(session, ["s"], [CTRL]);
        await session.waitFor(
          `return document.querySelector(".statusbar .err")?.textContent === ${JSON.stringify(REFUSAL.ru)}`,
          { what: "the refusal, worded in Russian" },
        );
        for (const lang of LANGS) {
          if (lang === "en") await switchLanguage(session, "en");
          const shown = word(lang, REFUSAL.ru, REFUSAL.en);
          await session.waitFor(
            `return document.querySelector(".statusbar .err")?.textContent === ${JSON.stringify(shown)}`,
            { what: `the refusal in ${lang}` },
          );
          const text = await session.execute(`return document.querySelector(".statusbar .err").textContent`);
          assert.doesNotMatch(text, /повреждён|damaged|PDFium/);
          if (lang === "en") assert.doesNotMatch(text, /[А-Яа-яЁё]/);
          for (const [width, height] of SIZES) {
            await resize(session, width, height);
            assert.equal(await session.execute(`return document.querySelector(".statusbar .err").title`), shown);
            await screenshot(session, `refusal-words-${lang}-${width}x${height}`);
          }
        }
      },
      "refusal-words-failure",
    );
    // Nothing was written.
    assert.equal(existsSync(saved), false);
  });
});
