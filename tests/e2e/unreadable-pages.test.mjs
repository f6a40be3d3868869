// Pages that cannot be drawn, in the real window at both sizes and in both
// languages: a page under a page tree nested deeper than the engine follows
// says on the screen that it could not be shown and why, and the status line
// names the file and the page; its thumbnail in the side column and its cell
// in the page grid say so too, the reason in their names and tooltips.
// Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, screenshot } from "./harness.mjs";
import { failureShown } from "./pageFailure.mjs";
import { box, click, clickFound, resize, SIZES, switchLanguage, word } from "./windowFit.mjs";

const DEEP = join(FIXTURES, "deep-page-tree.pdf");

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

describe("pages that cannot be drawn", () => {
  for (const [width, height] of SIZES) {
    it(`at ${width} x ${height}: a page under a too deep page tree says so, in Russian and English`, async () => {
      const session = await driver.session([DEEP]);
      try {
        await resize(session, width, height);
        for (const lang of ["ru", "en"]) {
          await switchLanguage(session, lang);
          const shown = await failureShown(session, lang, "deep-page-tree.pdf");
          assert.match(shown.page, lang === "en" ? /damaged/ : /повреждена/, `the reason is given: ${shown.page}`);
          // The side column, opened as a person opens it when it is hidden.
          if (await session.execute(`return !document.querySelector(".sidebar")`)) await click(session, ".sidebar-show");
          await thumbFailed(session, lang, ".sidebar .thumb");
          await screenshot(session, `unreadable-deep-${width}-${lang}`);
          // The page grid (Pages mode), then back to reading.
          await clickFound(session, `return document.querySelectorAll(".modes button")[3]`);
          await thumbFailed(session, lang, ".page-grid .cell");
          await screenshot(session, `unreadable-deep-grid-${width}-${lang}`);
          await clickFound(session, `return document.querySelectorAll(".modes button")[0]`);
          await failureShown(session, lang, "deep-page-tree.pdf");
        }
      } finally {
        await session.close();
      }
    });

  }
});

/**
 * Waits until the item `item` of the first page says it could not be shown:
 * the mark and the word on its sheet, in view, the reason in its tooltip and
 * in the item's name.
 */
async function thumbFailed(session, lang, item) {
  const said = word(lang, "Не удалось показать", "Could not show");
  const reason = word(lang, "страница 1 повреждена", "page 1 is damaged");
  const found = await session.waitFor(
    `const item = document.querySelector(${JSON.stringify(item)});
     const sheet = item?.querySelector(".thumb-sheet.failed");
     if (!sheet || sheet.querySelector(".thumb-failed-word")?.textContent !== ${JSON.stringify(said)}) return false;
     return { name: item.getAttribute("aria-label"), tooltip: sheet.title };`,
    { what: `the failed thumbnail in ${item} (${lang})` },
  );
  assert.ok(found.name.includes(word(lang, "не удалось показать: ", "could not show: ")) && found.name.includes(reason), `named with the reason: ${found.name}`);
  assert.ok(found.tooltip.startsWith(word(lang, "Не удалось показать страницу: ", "Could not show the page: ")) && found.tooltip.includes(reason), `tooltip: ${found.tooltip}`);
  // The word is seen whole, inside its sheet, and the sheet inside the window.
  const sheet = await box(session, `${item} .thumb-sheet.failed`);
  const words = await box(session, `${item} .thumb-failed-word`);
  assert.ok(words.left >= sheet.left && words.right <= sheet.right && words.top >= sheet.top && words.bottom <= sheet.bottom, `the word fits its sheet: ${JSON.stringify({ sheet, words })}`);
  const size = await session.execute(`return [innerWidth, innerHeight]`);
  assert.ok(sheet.right <= size[0] && sheet.bottom <= size[1] && sheet.width > 0, `the sheet is in the window: ${JSON.stringify(sheet)}`);
}
