// End-to-end test of how a failure is worded, in the real application: the
// title of Ghostscript's page (which stores a picture inline) is dragged,
// which is taken, and the copy is saved into a "folder" that is a file, which
// fails. The status bar says why in the program's own words, as a sentence
// (a capital after the full stop), wholly in the interface's language, and
// names no engine; checked in both languages at both window sizes.
import assert from "node:assert/strict";
import { copyFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, FIXTURES, inSession, keys, screenshot } from "./harness.mjs";
import {
  liveEditsDone,
  middleOf,
  objectLayer,
  openEditMode,
  pointAtObject,
  wordBox,
} from "./editMode.mjs";
import { drag } from "./pageActions.mjs";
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
  ru: "Не удалось прочитать файл. Не удалось сохранить «saved.pdf»: часть пути не является папкой",
  en: "The file could not be read. Could not save “saved.pdf”: a part of the path is not a folder",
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
