// Asking for the page already shown moves the view, in the real window: with
// the reader scrolled 239 px into page 1, Home, a click on thumbnail 1 and
// "1" + Enter in the page field each bring page 1's top back, at both window
// sizes and in both languages. Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, ENTER, FIXTURES, inSession, keys, screenshot } from "./harness.mjs";
import { click, pageDrawn, resize, SIZES, switchLanguage } from "./windowFit.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const HOME = "\uE011";

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

const scrollTop = (session) => session.execute(`return document.querySelector(".page-scroll").scrollTop`);

/** The reader scrolls `by` px further down, as the wheel does; resolves once the view reported it (page 1 still named). */
async function scrollDown(session, from, by) {
  await session.execute(`const v = document.querySelector(".page-scroll"); v.scrollTop = arguments[0]; return 1;`, from + by);
  await session.waitFor(`return Math.abs(document.querySelector(".page-scroll").scrollTop - ${from + by}) < 1`);
  await session.painted();
  assert.equal(await session.execute(`return document.querySelector(".page-input").value`), "1");
}

/** Waits until the view is back at `top` (page 1's top) after a request. */
const backAt = (session, top, what) =>
  session.waitFor(`return Math.abs(document.querySelector(".page-scroll").scrollTop - ${top}) <= 2`, { what });

describe("going to the page already shown", () => {
  for (const [width, height] of SIZES) {
    for (const lang of ["ru", "en"]) {
      it(`moves the view to its top at ${width} x ${height} in ${lang}: Home, thumbnail 1, "1" + Enter`, async () => {
        await inSession(
          driver,
          [FOUR],
          async (session) => {
            await resize(session, width, height);
            await pageDrawn(session);
            await switchLanguage(session, lang);
            if (await session.execute(`return !document.querySelector(".thumb-list")`)) await click(session, ".sidebar-show");
            await session.waitFor(`return !!document.querySelector('.thumb-list .thumb[aria-label$=" 1"]')`);
            const top = await scrollTop(session);

            await scrollDown(session, top, 239);
            await session.execute(`document.querySelector(".page-scroll").focus(); return 1;`);
            await keys(session, [HOME]);
            await backAt(session, top, "Home to bring page 1's top back");

            await scrollDown(session, top, 239);
            await screenshot(session, `go-to-shown-${width}-${lang}-scrolled`);
            await click(session, ".thumb-list .thumb:first-child");
            await backAt(session, top, "thumbnail 1 to bring page 1's top back");

            await scrollDown(session, top, 239);
            await click(session, ".page-input");
            await keys(session, ["1", ENTER]);
            await backAt(session, top, '"1" + Enter to bring page 1\'s top back');
            await screenshot(session, `go-to-shown-${width}-${lang}-back`);
          },
          `go-to-shown-${width}-${lang}-failure`,
        );
      });
    }
  }
});
