// Pictures of a tab shown again: switching tab 1, tab 2, tab 1, tab 2, the
// side column's thumbnails and the pages grid's pictures are on the screen
// each time, at the window's default and smallest size. Judged from
// screenshots (the canvases kept their pixels all along; what failed was
// the screen). Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, inSession, screenshot, waitFor } from "./harness.mjs";
import { darkPixels, resize, screenPixels, showTab, SIZES, switchLanguage } from "./windowFit.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const OUTLINE = join(FIXTURES, "pdflatex-outline.pdf");

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

const shown = `document.querySelector(".tab-panel:not([hidden])")`;

/** The boxes of the shown tab's small pictures that lie wholly in the window, once all of them are drawn. */
const pictureBoxes = (session) =>
  session.waitFor(
    `const sheets = [...${shown}.querySelectorAll(".thumb-sheet")];
     if (sheets.length === 0 || sheets.some((s) => s.classList.contains("pending"))) return false;
     const inside = sheets.map((s) => s.getBoundingClientRect())
       .filter((r) => r.width > 20 && r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth);
     return inside.length > 0 && inside.map((r) => ({ left: r.left + 3, top: r.top + 3, right: r.right - 3, bottom: r.bottom - 3 }));`,
  );

/**
 * Print in a small picture: a blank one has none, and a contents page in
 * small type (the outline fixture's first page) has a few dozen dark pixels
 * once smoothed down to thumbnail size.
 */
const PRINT = 12;

/** Waits until every small picture of the shown tab shows print on the screen; answers the least ink seen. */
async function picturesOnScreen(session, what) {
  const boxes = await pictureBoxes(session);
  return waitFor(
    async () => {
      const picture = await screenPixels(session);
      const ink = boxes.map((rect) => darkPixels(picture, rect, 200));
      return Math.min(...ink) >= PRINT && Math.min(...ink);
    },
    { what, session },
  );
}

async function toMode(session, index) {
  await session.waitFor(`return !!${shown}.querySelector(".modes")`);
  await session.clickWhenReady(`${shown}.querySelectorAll(".modes button")[${index}]`);
  await session.waitFor(`return ${shown}.querySelectorAll(".modes button")[${index}].classList.contains("active")`);
}

describe("pictures of a tab shown again", () => {
  it("thumbnails and grid pictures stay on the screen through tab 2, tab 1, tab 2, at both sizes, in both languages", async () => {
    await inSession(
      driver,
      [FOUR, OUTLINE],
      async (session) => {
        await session.waitFor(`return !!document.querySelector(".drop-choice-overlay")`);
        await session.clickWhenReady(`document.querySelector(".drop-choice-actions button:not(.primary)")`);
        await session.waitFor(`return document.querySelectorAll(".tabs-bar .tab").length === 2`);
        const runs = [
          { size: SIZES[0], lang: "ru", mode: 0, where: "thumbnails" },
          { size: SIZES[1], lang: "en", mode: 0, where: "thumbnails" },
          { size: SIZES[0], lang: "en", mode: 3, where: "grid" },
          { size: SIZES[1], lang: "ru", mode: 3, where: "grid" },
        ];
        for (const { size, lang, mode, where } of runs) {
          const [width, height] = size;
          await showTab(session, 1);
          await switchLanguage(session, lang);
          await resize(session, width, height);
          for (const n of [1, 2]) {
            await showTab(session, n);
            await toMode(session, mode);
            await picturesOnScreen(session, `tab ${n}'s ${where} drawn first (${width}x${height}, ${lang})`);
          }
          for (const n of [1, 2]) {
            await showTab(session, n);
            const ink = await picturesOnScreen(session, `tab ${n}'s ${where} shown again (${width}x${height}, ${lang})`);
            assert.ok(ink >= PRINT);
            await screenshot(session, `tab-pictures-${where}-tab${n}-${width}x${height}-${lang}`);
          }
        }
      },
      "tab-pictures-failure",
    );
  });
});
