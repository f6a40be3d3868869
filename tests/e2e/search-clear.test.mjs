// The search panel and the hits it shows, in the real window: the panel fits
// the window and its last hit can be reached and clicked; at 200 % every hit
// stepped to with Enter lies clear of the panel, inside the view, at both
// window sizes and in both languages. Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import {
  CTRL,
  Desktop,
  ENTER,
  FIXTURES,
  inSession,
  keys,
  screenshot,
} from "./harness.mjs";
import { pageDrawn, resize, SIZES, switchLanguage } from "./windowFit.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

/** The active hit's mark and the panel, in window pixels, with the view's box; null until the mark is drawn. */
const PLACES = `
  const mark = document.querySelector(".page-cell .search-mark.active");
  const panel = document.querySelector(".search-wrap");
  const view = document.querySelector(".page-scroll");
  if (!mark || !panel || !view) return null;
  const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
  const v = box(view);
  return { mark: box(mark), panel: box(panel), view: { ...v, bottom: v.top + view.clientHeight, right: v.left + view.clientWidth } };`;

const apart = (a, b) =>
  a.right <= b.left ||
  a.left >= b.right ||
  a.bottom <= b.top ||
  a.top >= b.bottom;
const inside = (a, b) =>
  a.left >= b.left - 1 &&
  a.right <= b.right + 1 &&
  a.top >= b.top - 1 &&
  a.bottom <= b.bottom + 1;

/** Presses "+" until the status bar's zoom reads 200%. */
async function zoomTo200(session) {
  for (let i = 0; i < 8; i++) {
    const label = await session.execute(
      `return document.querySelector(".status-zoom")?.textContent.trim()`,
    );
    if (label === "200%") return;
    await session.execute(
      `document.querySelector(".page-scroll").focus(); return 1;`,
    );
    await keys(session, ["+"]);
    await session.waitFor(
      `return document.querySelector(".status-zoom")?.textContent.trim() !== ${JSON.stringify(label)}`,
    );
  }
  assert.fail("the zoom did not reach 200%");
}

describe("the search panel over the pages", () => {
  for (const [width, height] of SIZES) {
    it(`fits the window and leaves each hit clear at ${width} x ${height}, in Russian and English`, async () => {
      await inSession(
        driver,
        [FOUR],
        async (session) => {
          await resize(session, width, height);
          await pageDrawn(session);
          await keys(session, ["f"], [CTRL]);
          await session.waitFor(
            `return document.activeElement?.closest(".search-panel") != null`,
          );
          await keys(session, [..."the"]);
          const count = Number(
            await session.waitFor(
              `return /^1 \\/ (\\d+)/.exec(document.querySelector(".search-count")?.textContent ?? "")?.[1];`,
            ),
          );
          assert.ok(count > 20, `many hits: ${count}`);

          // The panel fits the window, and the last hit is reached with the list's scrolling and clicked.
          const panel = await session.execute(
            `const r = document.querySelector(".search-wrap").getBoundingClientRect(); return { top: r.top, bottom: r.bottom };`,
          );
          assert.ok(
            panel.bottom <= height,
            `the panel ends inside the window: ${JSON.stringify(panel)} in ${height}`,
          );
          const last = await session.waitFor(
            `const list = document.querySelector(".search-list"); list.scrollTop = list.scrollHeight;
             const row = list.querySelector('.search-hit[aria-posinset="${count}"]');
             if (!row) return null;
             const r = row.getBoundingClientRect(), l = list.getBoundingClientRect();
             return r.bottom <= l.bottom + 1 && r.bottom <= innerHeight ? row : null;`,
            {
              what: "the last hit shown at the end of the list, inside the window",
            },
          );
          await session.command("POST", `/element/${last[ELEMENT]}/click`, {});
          await session.waitFor(
            `return document.querySelector(".search-count").textContent.startsWith("${count} / ")`,
            {
              what: "the last hit picked by a click",
            },
          );
          await screenshot(session, `search-clear-${width}-last`);

          await zoomTo200(session);
          // The room left for the panel beside the pages does not cut them: the page shows its whole width.
          const cut = await session.waitFor(
            `const paper = document.querySelector(".page-cell .search-mark.active")?.closest(".page-paper");
             if (!paper) return null;
             const p = paper.getBoundingClientRect(), s = paper.closest(".page-slot").getBoundingClientRect();
             return { paper: p.right, slot: s.right };`,
            { what: "the page of the active hit" },
          );
          assert.ok(
            cut.slot >= cut.paper - 1,
            `the page's slot holds its whole width: ${JSON.stringify(cut)}`,
          );
          for (const lang of ["ru", "en"]) {
            await switchLanguage(session, lang);
            await session.waitFor(
              `return !!document.querySelector(".search-panel input[type=search]")`,
            );
            await session.execute(
              `document.querySelector(".search-panel input[type=search]").focus(); return 1;`,
            );
            // Each hit stepped to with Enter lies inside the view and clear of the panel.
            for (let step = 1; step <= Math.min(count, 12); step++) {
              const before = await session.execute(
                `return document.querySelector(".search-count").textContent`,
              );
              await keys(session, [ENTER]);
              await session.waitFor(
                `return document.querySelector(".search-count").textContent !== ${JSON.stringify(before)}`,
              );
              const places = await session.waitFor(PLACES, {
                what: "the active hit drawn",
              });
              const what = `${lang}, hit ${step}: ${JSON.stringify(places)}`;
              assert.ok(
                apart(places.mark, places.panel),
                `clear of the panel: ${what}`,
              );
              assert.ok(
                inside(places.mark, places.view),
                `inside the view: ${what}`,
              );
              if (step === 3)
                await screenshot(session, `search-clear-${width}-${lang}-200`);
            }
          }
        },
        `search-clear-${width}-failure`,
      );
    });
  }
});

describe("a word printed letter-spaced, a glyph at a time", () => {
  it("is found whole, its mark over all its letters, in Russian and English", async () => {
    await inSession(
      driver,
      [join(FIXTURES, "chromium-letter-spaced.pdf")],
      async (session) => {
        await pageDrawn(session);
        for (const lang of ["ru", "en"]) {
          await switchLanguage(session, lang);
          await keys(session, ["f"], [CTRL]);
          await session.waitFor(
            `return document.activeElement?.closest(".search-panel") != null`,
          );
          await session.execute(
            `const input = document.activeElement; input.select(); return 1;`,
          );
          await keys(session, [..."Talbahn"]);
          await session.waitFor(
            `return document.querySelector(".search-count")?.textContent.startsWith("1 / 1")`,
            {
              what: "one hit for the spaced word",
            },
          );
          const mark = await session.waitFor(
            `const m = document.querySelector(".page-cell .search-mark.active"); if (!m) return null;
             const r = m.getBoundingClientRect(); return { width: r.width, height: r.height };`,
            { what: "the hit marked" },
          );
          // Seven letters 0.6 em apart: far wider than high.
          assert.ok(
            mark.width > 4 * mark.height,
            `the mark spans the spaced letters: ${JSON.stringify(mark)}`,
          );
          await screenshot(session, `search-letter-spaced-${lang}`);
        }
      },
      "search-letter-spaced-failure",
    );
  });
});
