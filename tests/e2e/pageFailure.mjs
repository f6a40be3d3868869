// What a page that cannot be drawn shows in the real window: its words on
// the screen and the status line naming its file.
import assert from "node:assert/strict";
import { word } from "./windowFit.mjs";

/** The failed page's words and the status line's error, once both are shown; the words must be in view. */
export async function failureShown(session, lang, file) {
  const said = word(lang, "Не удалось показать страницу", "Could not show the page");
  // The status line names the file first (seen in a narrow window too), then the last page that failed.
  const status = new RegExp(word(lang, `^«${file}»: не удалось показать страницу \\d+ — `, `^“${file}”: could not show page \\d+ — `));
  const shown = await session.waitFor(
    `const e = document.querySelector('.page-cell[data-page="1"] .page-view-error');
     const bar = document.querySelector(".statusbar .err");
     if (!e || !bar || !e.textContent.startsWith(${JSON.stringify(said)}) || !${status}.test(bar.textContent)) return false;
     const r = e.getBoundingClientRect(), view = document.querySelector(".page-scroll").getBoundingClientRect();
     const seen = r.width > 0 && r.top >= view.top && r.bottom <= view.bottom && r.left >= view.left && r.right <= view.right;
     return seen ? { page: e.textContent, status: bar.textContent } : false;`,
    { what: `the failure of ${file} in view and in the status line (${lang})` },
  );
  // The reason is told in the program's words, not by the name of an error class.
  assert.doesNotMatch(shown.page, /Error:/, shown.page);
  return shown;
}

