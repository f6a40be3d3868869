// End-to-end test of how a refused edit is worded, in the real application:
// Ghostscript writes a small picture as an inline image, which the program
// cannot write anew, so moving the text beside it is refused.
// The status bar says why in the program's own words, as a sentence (a
// capital after the full stop), wholly in the interface's language, and
// names no engine; checked in both languages at both window sizes.
import assert from "node:assert/strict";
import { copyFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, inSession, screenshot } from "./harness.mjs";
import {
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
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
  file = join(desktop.home, "note.pdf");
  copyFileSync(join(FIXTURES, "ghostscript-inline-image.pdf"), file);
});
after(async () => {
  await desktop?.stop();
});

const REFUSAL = {
  ru: "Так здесь нельзя. На странице есть встроенные картинки, заливки или текст, которые программа не может записать заново: правка стёрла бы их",
  en: "That cannot be done here. The page holds inline pictures, shadings or text that the program cannot write anew: the edit would erase them",
};

describe("a refused edit's words", () => {
  it("are one sentence after another in the interface's language, naming no engine", async () => {
    await inSession(
      driver,
      [file],
      async (session) => {
        await openEditMode(session);
        const layer = await objectLayer(session, 420);
        const title = middleOf(layer, wordBox(file, "Quarterly"));
        await pointAtObject(session, title);
        await drag(session, title, { x: title.x + 30, y: title.y + 40 });
        await session.waitFor(
          `return document.querySelector(".statusbar .err")?.textContent === ${JSON.stringify(REFUSAL.ru)}`,
          {
            what: "the refusal, worded in Russian",
          },
        );
        for (const lang of LANGS) {
          if (lang === "en") await switchLanguage(session, "en");
          const shown = word(lang, REFUSAL.ru, REFUSAL.en);
          await session.waitFor(
            `return document.querySelector(".statusbar .err")?.textContent === ${JSON.stringify(shown)}`,
            {
              what: `the refusal in ${lang}`,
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
