// The end of a document in the real window: scrolled to its end, the view
// shows the last page's whole shadow and stops where it has faded, at the
// window's default size and at the smallest; a page fitted whole does not
// make the view scroll for its shadow. Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, inSession, screenshot } from "./harness.mjs";
import { pageDrawn, resize, screenPixels, SIZES } from "./windowFit.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const ONE = join(FIXTURES, "minimal-document.pdf");
/** How far the page's shadow reaches below its border (its offset, less its spread, plus its blur). */
const SHADOW_BELOW = 14 - 20 + 44;

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

const view = `document.querySelector(".tab-panel:not([hidden]) .page-scroll")`;

/** The view scrolled to its end, once page `count` (the last) is drawn there: its box and the last page's box. */
async function atEnd(session, count) {
  // The view's own focus ring, drawn along its edges when it holds the focus, is not the page's shadow.
  await session.execute(`const v = ${view}; if (document.activeElement === v) v.blur(); v.scrollTop = v.scrollHeight; return 1;`);
  await session.waitFor(
    `const v = ${view};
     const last = v.querySelector('.page-cell[data-page="${count}"] .page-paper');
     return v.scrollTop + v.clientHeight >= v.scrollHeight - 1 && !!last && !last.classList.contains("busy");`,
  );
  await session.painted();
  return session.execute(
    `const v = ${view};
     const paper = v.querySelector('.page-cell[data-page="${count}"] .page-paper').getBoundingClientRect();
     const box = v.getBoundingClientRect();
     return { paper: { left: paper.left, right: paper.right, bottom: paper.bottom },
              view: { top: box.top, left: box.left, bottom: box.top + v.clientHeight, right: box.left + v.clientWidth },
              scrolls: v.scrollHeight > v.clientHeight };`,
  );
}

describe("the end of a document", () => {
  it("shows the last page's whole shadow above the view's end, at both sizes, scrolled or fitted", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        await pageDrawn(session);
        for (const [width, height] of SIZES) {
          await resize(session, width, height);
          const { paper, view: box } = await atEnd(session, 4);
          assert.ok(
            box.bottom - paper.bottom >= SHADOW_BELOW - 1.5,
            `at ${width}x${height} the view ends ${box.bottom - paper.bottom} px below the last page`,
          );
          // The view's last row under the page's middle is the plain background
          // beside the pages: the shadow has faded before the view ends.
          const picture = await screenPixels(session);
          const x = Math.round((paper.left + paper.right) / 2);
          const bottomRow = picture.at(x, Math.floor(box.bottom) - 1);
          const background = picture.at(Math.round(box.left) + 2, Math.round(box.top) + 2);
          const step = Math.max(...bottomRow.map((value, i) => Math.abs(value - background[i])));
          assert.ok(step <= 2, `at ${width}x${height} the shadow is cut at the view's end: ${bottomRow} over ${background}`);
          await screenshot(session, `page-end-${width}`);
        }
      },
      "page-end-failure",
    );
  });

  it("does not scroll for the shadow of a page fitted whole", async () => {
    await inSession(
      driver,
      [ONE],
      async (session) => {
        await pageDrawn(session);
        await session.clickWhenReady(`document.querySelector(".status-zoom")`);
        await session.waitFor(`return document.querySelector(".status-zoom").textContent.trim() === "Страница"`);
        for (const [width, height] of SIZES) {
          await resize(session, width, height);
          await session.waitFor(
            `const v = ${view}; const paper = v.querySelector(".page-paper").getBoundingClientRect();
             return Math.abs(v.getBoundingClientRect().top + 24 - paper.top) <= 2;`,
          );
          assert.equal(await session.execute(`return ${view}.scrollHeight - ${view}.clientHeight`), 0);
        }
      },
      "page-end-fitted-failure",
    );
  });
});
