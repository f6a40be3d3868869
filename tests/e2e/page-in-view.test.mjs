// What the reader sees of the page while working on it, in the real window at
// both sizes and in both languages: the update bars stand beside edit mode's
// object panel, never over it, and leave the page in view; search rows show
// a run of glyphs the file gives no letters for as one "…", never "�"; and a
// new text box starts in the part of a long page in view, scrolled down at
// fit width. Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { ALT, CTRL, Desktop, FIXTURES, inSession, keys, pointer, revealTool, screenshot } from "./harness.mjs";
import { middleOf, objectLayer, openEditMode, pointAtObject, pointerMove, wordBox } from "./editMode.mjs";
import { box, pageDrawn, resize, SIZES, switchLanguage, word } from "./windowFit.mjs";

const WRITER = join(FIXTURES, "libre-office-link.pdf");
const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const GLYPHS = join(FIXTURES, "lmodern-glyph-table.pdf");

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
const inside = (p, r) => p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;

/** The share of the page's visible part (within its view) that none of `covers` lies over, sampled on a grid. */
async function pageLeftInView(session, covers) {
  const paper = await box(session, '.page-cell[data-page="1"] .page-paper');
  const view = await box(session, ".page-scroll");
  const seen = {
    left: Math.max(paper.left, view.left),
    right: Math.min(paper.right, view.right),
    top: Math.max(paper.top, view.top),
    bottom: Math.min(paper.bottom, view.bottom),
  };
  let free = 0;
  let all = 0;
  for (let i = 0; i < 40; i++) {
    for (let j = 0; j < 40; j++) {
      const p = { x: seen.left + ((i + 0.5) * (seen.right - seen.left)) / 40, y: seen.top + ((j + 0.5) * (seen.bottom - seen.top)) / 40 };
      all += 1;
      if (!covers.some((c) => inside(p, c))) free += 1;
    }
  }
  return seen.right > seen.left && seen.bottom > seen.top ? free / all : 0;
}

/** Selects the first line of the writer's page in edit mode, so its object panel stands at the right. */
async function selectLine(session) {
  const layer = await objectLayer(session, 595.304);
  const point = middleOf(layer, wordBox(WRITER, "This"));
  await pointAtObject(session, point);
  await pointer(session, [pointerMove(point.x, point.y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]);
  await session.waitFor(`return document.querySelector(".object-panel") !== null`);
  await session.painted();
}

/**
 * In both languages at both sizes, with a line selected: the `count` bars
 * stand apart from the object panel and from each other, inside the window,
 * and leave at least `share` of the page's part in view uncovered.
 */
async function barsBesidePanel(session, count, share, name) {
  for (const lang of ["ru", "en"]) {
    await switchLanguage(session, lang);
    for (const [width, height] of SIZES) {
      await resize(session, width, height);
      await selectLine(session);
      const panel = await box(session, ".object-panel");
      const bars = await session.execute(
        `return [...document.querySelectorAll(".update-bar")].map((e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, text: e.textContent }; });`,
      );
      assert.equal(bars.length, count);
      assert.match(bars[0].text, lang === "en" ? /^TavorinPDF is updated/ : /^TavorinPDF обновлена/);
      for (const bar of bars) {
        assert.ok(!overlap(bar, panel), `a bar over the object panel at ${width}, ${lang}: ${JSON.stringify({ bar, panel })}`);
        assert.ok(bar.left >= 0 && bar.right <= width && bar.bottom <= height, `the bar is in the window at ${width}: ${JSON.stringify(bar)}`);
      }
      if (count === 2) assert.ok(!overlap(bars[0], bars[1]), `the two bars apart at ${width}: ${JSON.stringify(bars)}`);
      const left = await pageLeftInView(session, [panel, ...bars]);
      assert.ok(left >= share, `the page is left in view at ${width}, ${lang}: ${Math.round(left * 100)} % of it`);
      await screenshot(session, `${name}-${lang}-${width}x${height}`);
    }
  }
}

describe("the update bars in edit mode", () => {
  it("stand beside the object panel, not over it, and leave the page in view", async () => {
    // The page remembers an older version as the last one seen: at the next start it says it was updated.
    await inSession(driver, [], async (session) => {
      await session.execute(`localStorage.setItem("tavorin.seenVersion", "0.1.0"); return 1;`);
      await desktop.waitForStoredItem("tavorin.seenVersion", "0.1.0", { session });
    });
    await inSession(
      driver,
      [WRITER],
      async (session) => {
        await session.waitFor(`return document.querySelector(".update-bar .update-bar-go") !== null`, { what: "the notice that the program was updated" });
        await switchLanguage(session, "ru");
        await openEditMode(session);
        await barsBesidePanel(session, 1, 0.4, "update-notice-beside-panel");
        // The check asked for: this copy does not update itself, said in a second bar above the first.
        await session.command("POST", "/actions", {
          actions: [{ type: "key", id: "keyboard", actions: [
            { type: "keyDown", value: CTRL }, { type: "keyDown", value: ALT }, { type: "keyDown", value: "u" },
            { type: "keyUp", value: "u" }, { type: "keyUp", value: ALT }, { type: "keyUp", value: CTRL },
          ] }],
        });
        await session.waitFor(`return document.querySelectorAll(".update-bar").length === 2`, { what: "the check's bar beside the notice" });
        // Two bars in the smallest window take much of what the panel leaves; some of the page is still seen.
        await barsBesidePanel(session, 2, 0.2, "update-bars-beside-panel");
        // Read: the notice is not shown again at the next start.
        await session.clickWhenReady(`document.querySelector(".update-bar .update-bar-go")`);
        await session.waitFor(`return document.querySelectorAll(".update-bar").length === 1`);
      },
      "update-bars-beside-panel-failure",
    );
  });
});

describe("search rows", () => {
  it("show a run of glyphs without letters as one ellipsis, never a replacement mark", async () => {
    await inSession(
      driver,
      [GLYPHS],
      async (session) => {
        await pageDrawn(session);
        for (const lang of ["ru", "en"]) {
          await switchLanguage(session, lang);
          for (const [width, height] of SIZES) {
            await resize(session, width, height);
            await keys(session, ["f"], [CTRL]);
            await session.waitFor(`return document.activeElement?.closest(".search-panel") != null`);
            await session.execute(`const input = document.querySelector(".search-panel input");
              Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "");
              input.dispatchEvent(new Event("input", { bubbles: true })); return 1;`);
            await keys(session, [..."unicodes"]);
            const rows = await session.waitFor(
              `const rows = [...document.querySelectorAll(".search-hit .search-context")];
               return rows.length >= 2 && rows.map((r) => ({ text: r.textContent, title: r.title }));`,
              { what: "the hits of the glyph table" },
            );
            const first = rows.find((row) => /No unicodes/.test(row.text));
            assert.ok(first, `the row of "No unicodes": ${JSON.stringify(rows)}`);
            for (const row of rows) {
              assert.ok(!row.text.includes("\uFFFD") && !row.title.includes("\uFFFD"), `no replacement mark: ${JSON.stringify(row)}`);
              assert.doesNotMatch(row.text, /…\s*…/, `one ellipsis for a run: ${row.text}`);
            }
            // The glyphs between the names (four to a run) are one ellipsis each.
            assert.match(first.text, /No unicodes … acute\.dup … AE\.dup/);
            assert.match(await session.execute(`return document.querySelector(".search-count").textContent`), word(lang, /^1 \/ \d+/, /^1 \/ \d+/));
            await screenshot(session, `search-unnamed-glyphs-${lang}-${width}x${height}`);
            await keys(session, ["\uE00C"]);
            await session.waitFor(`return document.querySelector(".search-panel") === null`);
          }
        }
      },
      "search-unnamed-glyphs-failure",
    );
  });
});

describe("a new text box", () => {
  for (const lang of ["ru", "en"]) {
    for (const [width, height] of SIZES) {
      it(`starts in the part of a long page in view, at fit width scrolled down (${lang}, ${width} x ${height})`, async () => {
        await inSession(
          driver,
          [FOUR],
          async (session) => {
            await pageDrawn(session);
            await resize(session, width, height);
            await switchLanguage(session, "ru");
            await openEditMode(session);
            await switchLanguage(session, lang);
            // Page 1 scrolled so that only its lower part is seen.
            await session.execute(`const view = document.querySelector(".page-scroll");
              const cell = document.querySelector('.page-cell[data-page="1"]');
              view.scrollTop = cell.offsetTop + cell.offsetHeight * 0.62; return 1;`);
            await session.waitFor(`return document.querySelector(".statusbar .page-input")?.value === "1"`, { what: "page 1 still the current page" });
            await session.painted();
            const button = `return [...document.querySelectorAll(".toolbar button")].find((b) => b.textContent.trim() === ${JSON.stringify(word(lang, "Надпись", "Text box"))})`;
            await revealTool(session, button);
            await session.execute(`${button}.click()`);
            await session.waitFor(`return document.querySelector(".text-panel textarea") !== null`);
            await session.execute(`
              const area = document.querySelector(".text-panel textarea");
              Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(area, ${JSON.stringify(word(lang, "Видно", "Seen"))});
              area.dispatchEvent(new Event("input", { bubbles: true }));
              const fonts = document.querySelector(".text-panel .font-chooser select");
              const dejavu = [...fonts.options].map((o) => o.value).find((v) => v.endsWith("/DejaVuSans.ttf"));
              Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(fonts, dejavu);
              fonts.dispatchEvent(new Event("change", { bubbles: true })); return 1;`);
            await session.waitFor(`return document.querySelector(".text-panel .place-text")?.disabled === false`);
            const scrolled = await session.execute(`return document.querySelector(".page-scroll").scrollTop`);
            await session.clickWhenReady(`document.querySelector(".text-panel .place-text")`);
            await session.waitFor(
              `return document.querySelector(".text-panel textarea").value === "" && document.querySelector('.page-cell[data-page="1"] .object-box.selected') !== null`,
              { what: `the new text at ${width} selected` },
            );
            await session.painted();
            const fresh = await box(session, '.page-cell[data-page="1"] .object-box.selected');
            const view = await box(session, ".page-scroll");
            assert.equal(await session.execute(`return document.querySelector(".page-scroll").scrollTop`), scrolled, "the view stayed where it was");
            assert.ok(
              fresh.top >= view.top && fresh.bottom <= view.bottom && fresh.left >= view.left && fresh.right <= view.right,
              `the new text lies in view at ${width}: ${JSON.stringify({ fresh, view })}`,
            );
            await screenshot(session, `new-text-in-view-${lang}-${width}x${height}`);
          },
          `new-text-in-view-failure-${lang}-${width}`,
        );
      });
    }
  }
});
