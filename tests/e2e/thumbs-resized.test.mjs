// The thumbnail column keeps the current page in view when it is resized, in
// the real window: on page 40 of 100, the column dragged wider and narrower
// with the mouse still shows thumbnail 40 whole, at both window sizes and in
// both languages. Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, ENTER, FIXTURES, inSession, keys, screenshot } from "./harness.mjs";
import { click, pageDrawn, resize, SIZES, switchLanguage } from "./windowFit.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");

let desktop;
let driver;
/** 100 pages: the 4-page fixture 25 times. */
let MANY;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
  MANY = join(desktop.home, "many.pdf");
  execFileSync("qpdf", ["--empty", "--pages", ...Array(25).fill(FOUR), "--", MANY]);
});
after(async () => {
  await desktop?.stop();
});

/** Whether thumbnail `n` is current and lies whole inside the column (from its top, when it is taller than the column). */
const THUMB_SEEN = `
  const list = document.querySelector(".thumb-list");
  const thumb = list?.querySelector(".thumb.current");
  if (!thumb || thumb.querySelector(".thumb-number").textContent !== String(arguments[0])) return false;
  const l = list.getBoundingClientRect(), t = thumb.getBoundingClientRect();
  return t.top >= l.top - 1 && (t.bottom <= l.bottom + 1 || t.top <= l.top + 12);`;

/** Drags the column's resizer `dx` px with the mouse; resolves once the column has taken the new width. */
async function dragResizer(session, dx) {
  const grip = await session.execute(`const r = document.querySelector(".sidebar-resizer").getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2), width: document.querySelector(".sidebar-box").getBoundingClientRect().width };`);
  await session.command("POST", "/actions", {
    actions: [
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", x: grip.x, y: grip.y, duration: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerMove", x: grip.x + Math.round(dx / 2), y: grip.y, duration: 100 },
          { type: "pointerMove", x: grip.x + dx, y: grip.y, duration: 100 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ],
  });
  await session.waitFor(`return Math.abs(document.querySelector(".sidebar-box").getBoundingClientRect().width - ${grip.width}) >= ${Math.abs(dx) / 2}`, {
    what: `the column resized by ${dx} px`,
  });
  await session.painted();
}

describe("the thumbnail column resized", () => {
  for (const [width, height] of SIZES) {
    it(`keeps thumbnail 40 in view at ${width} x ${height}, in Russian and English`, async () => {
      await inSession(
        driver,
        [MANY],
        async (session) => {
          await resize(session, width, height);
          await pageDrawn(session);
          if (await session.execute(`return !document.querySelector(".thumb-list")`)) await click(session, ".sidebar-show");
          await session.waitFor(`return !!document.querySelector(".sidebar-resizer") && !!document.querySelector(".thumb-list .thumb")`);
          await click(session, ".page-input");
          await keys(session, ["4", "0", ENTER]);
          await session.waitFor(THUMB_SEEN.replaceAll("arguments[0]", "40"), { what: "thumbnail 40 current and in view" });
          for (const [lang, dx] of [
            ["ru", 120],
            ["en", -100],
          ]) {
            await switchLanguage(session, lang);
            await dragResizer(session, dx);
            await screenshot(session, `thumbs-resized-${width}-${lang}`);
            assert.ok(await session.execute(THUMB_SEEN, 40), `thumbnail 40 in view after the column was resized by ${dx} px`);
          }
        },
        `thumbs-resized-${width}-failure`,
      );
    });
  }
});
