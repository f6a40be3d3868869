// Font hints of the edit mode in the real window, at both sizes and in both
// languages: a line of a word-processor export whose embedded font never drew
// a capital A gets " A" typed with the keys; the inspector names the missing
// A (and says nothing of Cyrillic), and the fonts offered to set the line
// again are those that have Latin letters, each tagged by the alphabets the
// backend finds missing in it. Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, keys, pointer, screenshot } from "./harness.mjs";
import { askEngine } from "./engine.mjs";
import { middleOf, objectLayer, pointAtObject, pointerMove, wordBox } from "./editMode.mjs";
import { resize, SIZES, switchLanguage, word } from "./windowFit.mjs";

const WRITER = join(FIXTURES, "libre-office-link.pdf");
const SYSTEM_FONTS = askEngine([{ cmd: "list_system_fonts", args: {} }])[0];

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

/**
 * The label a font should carry in `lang`, or null when it must not be
 * offered for Latin text; a list without the Latin flag leaves Latin unknown,
 * taken as covered.
 */
function expectedLabel(font, lang) {
  if (font.latin === false) return null;
  const name = font.style ? `${font.name} ${font.style}` : font.name;
  return font.cyrillic ? name : name + word(lang, " — без кириллицы", " — no Cyrillic");
}

describe("font hints for a Latin letter the document's font lacks", () => {
  for (const [width, height] of SIZES) {
    it(`at ${width} x ${height}, in Russian and English`, async () => {
      const session = await driver.session([WRITER]);
      try {
        await resize(session, width, height);
        await session.clickWhenReady(`document.querySelectorAll('.modes [role="tab"]')[2]`);
        await session.waitFor(`return document.querySelector(".page-cell .object-overlay") !== null`);
        const { x, y } = middleOf(await objectLayer(session, 595.304), wordBox(WRITER, "This"));
        await pointAtObject(session, { x, y });
        await pointer(session, [pointerMove(x, y), { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]);
        await session.waitFor(`const a = document.querySelector(".object-panel textarea"); return !!a && a.value.includes("This")`);
        // Typed with the keys at the end of the line's text.
        await session.execute(
          `const a = document.querySelector(".object-panel textarea"); a.focus(); a.setSelectionRange(a.value.length, a.value.length); return 1;`,
        );
        await keys(session, [" ", "A"]);
        for (const lang of ["ru", "en"]) {
          await switchLanguage(session, lang);
          const hint = await session.waitFor(
            `const w = document.querySelector(".retype .warning");
             return w && w.querySelector("b")?.textContent === "A" && document.querySelectorAll(".retype select option").length > 1 ? w.textContent : false;`,
            { what: `the missing A named (${lang})` },
          );
          assert.match(hint, lang === "en" ? /has no A\b/ : /знаков A в нём нет/, hint);
          assert.doesNotMatch(hint, /кириллиц|Cyrillic/i, hint);
          const offered = await session.execute(
            `return [...document.querySelectorAll(".retype select option")].slice(1).map((o) => [o.value, o.textContent]);`,
          );
          const wanted = SYSTEM_FONTS.flatMap((f) => {
            const label = expectedLabel(f, lang);
            return label ? [[f.path, label]] : [];
          });
          assert.ok(wanted.length > 0, "fonts are offered");
          assert.deepEqual(offered, wanted);
          // The panel's hint is in view: the bottom of the warning above the window's bottom.
          const seen = await session.execute(
            `const r = document.querySelector(".retype .warning"); r.scrollIntoView({ block: "nearest" }); const b = r.getBoundingClientRect(); return b.bottom <= innerHeight && b.top >= 0;`,
          );
          assert.ok(seen, "the hint can be seen");
          await screenshot(session, `font-hints-${width}-${lang}`);
        }
      } finally {
        await session.close();
      }
    });
  }
});
