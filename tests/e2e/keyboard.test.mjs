// The page from the keyboard in the real window, at its two sizes and in
// both languages: the context menu opened by the mouse or by Shift+F10 takes
// the focus and keeps its keys from the page behind it; a page zoomed larger
// than the view is read by the arrows and Space and turned at its edges; the
// dialogs keep the focus and give it back; the "Ещё ▾" menu is used by keys;
// and the commands work with the focus on a ticked check box of the form
// panel. Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import {
  CTRL,
  Desktop,
  DOWN,
  END,
  ENTER,
  ESCAPE,
  FIXTURES,
  keys,
  RIGHT,
  screenshot,
  SHIFT,
  SPACE,
  TAB,
  waitForFile,
} from "./harness.mjs";
import { formPdf } from "./signatureFixtures.mjs";
import {
  click,
  LANGS,
  pointer,
  resize,
  SIZES,
  storeLanguage,
  switchLanguage,
  word,
} from "./windowFit.mjs";
import { writeFileSync } from "node:fs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const F1 = "\uE031";
const F10 = "\uE03A";

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

/** What has the focus: its class, role and text, and whether it lies in `selector`. */
const focused = (session, selector = null) =>
  session.execute(
    `const e = document.activeElement;
     return { className: e.className, role: e.getAttribute("role"), text: e.textContent.trim().slice(0, 60),
              inside: arguments[0] ? !!e.closest(arguments[0]) : null, ring: getComputedStyle(e).outlineStyle };`,
    selector,
  );
const currentPage = (session) =>
  session.execute(`return document.querySelector(".page-input").value`);
const scrolled = (session) =>
  session.execute(
    `const s = document.querySelector(".page-scroll"); return { top: s.scrollTop, left: s.scrollLeft };`,
  );

/** The window at its size and language (both kept from the last session), on page 1 fitted whole. */
async function start(session, width, height, lang) {
  await resize(session, width, height);
  await switchLanguage(session, lang);
  await session.waitFor(
    `return document.querySelector('.page-cell .page-paper:not(.busy)') !== null`,
  );
  await keys(session, ["\uE011", "0"]); // Home, and the page fitted whole: the last session's place is remembered
  await session.waitFor(
    `return document.querySelector('.page-cell[data-page="1"] .page-paper:not(.busy)') !== null`,
  );
}

/** A right click in the middle of page 1's visible part. */
async function rightClickPage(session) {
  const at = await session.execute(
    `const r = document.querySelector('.page-cell[data-page="1"] .page-paper').getBoundingClientRect();
     const v = document.querySelector(".page-scroll").getBoundingClientRect();
     return { x: Math.round(r.left + r.width / 2), y: Math.round((Math.max(r.top, v.top) + Math.min(r.bottom, v.bottom)) / 2) };`,
  );
  await pointer(session, [
    { type: "pointerMove", ...at, duration: 0 },
    { type: "pointerDown", button: 2 },
    { type: "pointerUp", button: 2 },
  ]);
}

describe("the page from the keyboard", () => {
  for (const [width, height] of SIZES)
    for (const lang of LANGS)
      it(`works by keys alone at ${width} x ${height} in ${lang}`, async () => {
        const name = `keyboard-${width}x${height}-${lang}`;
        const session = await driver.session([FOUR]);
        try {
          await start(session, width, height, lang);

          // The context menu of a right click takes the focus; the arrows move in it, not the page.
          await rightClickPage(session);
          await session.waitFor(
            `return document.activeElement?.getAttribute("role") === "menuitem"`,
            {
              what: "the context menu's first item to have the focus",
            },
          );
          const selectAll = word(
            lang,
            "Выделить весь текст страницы",
            "Select all text on the page",
          );
          assert.equal(
            (await focused(session)).text.startsWith(selectAll),
            true,
          );
          await keys(session, [DOWN]);
          assert.equal((await focused(session, ".context-menu")).inside, true);
          assert.notEqual(
            (await focused(session)).text.startsWith(selectAll),
            true,
            "ArrowDown moved to the next item",
          );
          assert.ok(
            await session.execute(
              `const s = getComputedStyle(document.activeElement); return s.backgroundColor !== "rgba(0, 0, 0, 0)" || s.outlineStyle !== "none";`,
            ),
            "the focused item is drawn as focused",
          );
          assert.equal(
            await currentPage(session),
            "1",
            "the page behind the menu stayed",
          );
          await screenshot(session, `${name}-menu`);
          await keys(session, [ESCAPE]);
          await session.waitFor(
            `return document.querySelector(".context-menu") === null`,
          );

          // The page view is a Tab stop with its ring; Shift+F10 there opens the menu of the current page.
          await session.execute(
            `document.querySelector(".page-scroll").blur(); document.body.focus(); return 1;`,
          );
          for (
            let i = 0;
            i < 60 && !(await focused(session, ".page-scroll")).inside;
            i++
          )
            await keys(session, [TAB]);
          const view = await focused(session, ".page-scroll");
          assert.equal(
            view.className,
            "page-scroll",
            "Tab reaches the page view",
          );
          assert.equal(
            await session.execute(
              `return getComputedStyle(document.querySelector(".stage-view"), "::after").borderTopStyle`,
            ),
            "solid",
            "its focus ring shows",
          );
          await keys(session, [F10], [SHIFT]);
          await session.waitFor(
            `return document.activeElement?.closest(".context-menu") !== null`,
            {
              what: "Shift+F10 to open the menu with the focus in it",
            },
          );
          await keys(session, [DOWN]);
          assert.equal(
            await currentPage(session),
            "1",
            "ArrowDown in the menu leaves the page alone",
          );
          await screenshot(session, `${name}-shift-f10`);
          await keys(session, [ESCAPE]);
          await session.waitFor(
            `return document.querySelector(".context-menu") === null`,
          );
          assert.equal(
            (await focused(session)).className,
            "page-scroll",
            "the focus is back on the page view",
          );

          // Zoomed larger than the view: the arrows and Space scroll within the page.
          for (let i = 0; i < 8; i++) {
            const larger = await session.execute(
              `const s = document.querySelector(".page-scroll"), p = document.querySelector('.page-cell[data-page="1"] .page-paper');
               return p.offsetWidth > s.clientWidth + 80 && p.offsetHeight > s.clientHeight * 2;`,
            );
            if (larger) break;
            await keys(session, ["+"]);
          }
          await keys(session, ["\uE011"]); // Home: the top of page 1
          await session.waitFor(
            `return document.querySelector(".page-input").value === "1"`,
          );
          await session.painted();
          const top = await scrolled(session);
          await keys(session, [DOWN]);
          await session.waitFor(
            `return document.querySelector(".page-scroll").scrollTop === ${top.top + 40}`,
            {
              what: "ArrowDown to scroll by a step",
            },
          );
          await keys(session, [RIGHT]);
          await session.waitFor(
            `return document.querySelector(".page-scroll").scrollLeft === ${top.left + 40}`,
            {
              what: "ArrowRight to scroll sideways by a step",
            },
          );
          const clientHeight = await session.execute(
            `return document.querySelector(".page-scroll").clientHeight`,
          );
          await keys(session, [SPACE]);
          await session.waitFor(
            `return document.querySelector(".page-scroll").scrollTop === ${top.top + 40 + clientHeight - 40}`,
            { what: "Space to scroll by a screen" },
          );
          assert.equal(await currentPage(session), "1");
          await screenshot(session, `${name}-zoomed`);
          // Space at the page's bottom edge turns to page 2, shown from its top.
          for (let i = 0; i < 40 && (await currentPage(session)) === "1"; i++)
            await keys(session, [SPACE]);
          assert.equal(await currentPage(session), "2");
          const page2 = await session.execute(
            `const p = document.querySelector('.page-cell[data-page="2"] .page-paper').getBoundingClientRect();
             return p.top - document.querySelector(".page-scroll").getBoundingClientRect().top;`,
          );
          assert.ok(
            Math.abs(page2 - 24) <= 3,
            `page 2 turned to with its top in view: ${page2}`,
          );
          await keys(session, [END]);
          await session.waitFor(
            `return document.querySelector(".page-input").value === "4"`,
          );
          await keys(session, ["0"]);

          // F1's dialog keeps the focus through 16 Tabs, Escape closes it, the focus goes back.
          await session.execute(
            `document.querySelector(".page-scroll").focus(); return 1;`,
          );
          await keys(session, [F1]);
          await session.waitFor(
            `return document.activeElement?.closest(".settings.shortcuts") !== null`,
            {
              what: "the keys dialog to take the focus",
            },
          );
          for (let i = 0; i < 16; i++) await keys(session, [TAB]);
          assert.equal(
            (await focused(session, ".settings.shortcuts")).inside,
            true,
            "16 Tabs stay in the dialog",
          );
          await screenshot(session, `${name}-keys-dialog`);
          await keys(session, [ESCAPE]);
          await session.waitFor(
            `return document.querySelector(".settings-overlay") === null`,
          );
          assert.equal(
            (await focused(session)).className,
            "page-scroll",
            "the focus is back where F1 was pressed",
          );

          // The settings dialog: its first control has the focus; a click outside its controls keeps it inside.
          const settings = word(lang, "Настройки", "Settings");
          await click(
            session,
            `.head-actions button[aria-label="${settings}"]`,
          );
          await session.waitFor(
            `return document.activeElement?.matches(".settings input") === true`,
            {
              what: "the settings dialog's first control to take the focus",
            },
          );
          await session.execute(
            `document.querySelector(".page-scroll").focus(); return 1;`,
          );
          assert.equal(
            (await focused(session, ".settings-overlay")).inside,
            true,
            "the focus is brought back in",
          );
          await keys(session, [ESCAPE]);
          await session.waitFor(
            `return document.querySelector(".settings-overlay") === null`,
          );
          assert.equal(
            (await focused(session)).text,
            "",
            "given back to the settings button (an icon)",
          );
          assert.equal(
            await session.execute(
              `return document.activeElement.getAttribute("aria-label")`,
            ),
            settings,
          );

          // "Ещё ▾", where the row leaves tools out (the markup tools): opened by Enter on its first item,
          // closed by Escape back to it.
          await session.clickWhenReady(
            `document.querySelectorAll(".modes button")[1]`,
          );
          await session.waitFor(
            `return document.querySelector(".tool-settings") !== null`,
          );
          await session.painted();
          const more = await session.execute(
            `return [...document.querySelectorAll(".row-more:not(.measuring) .more")].findIndex((b) => b.offsetParent !== null)`,
          );
          if (more >= 0) {
            await session.execute(
              `[...document.querySelectorAll(".row-more:not(.measuring) .more")][arguments[0]].focus(); return 1;`,
              more,
            );
            await keys(session, [ENTER]);
            await session.waitFor(
              `return document.activeElement?.closest(".more-menu")?.hidden === false`,
              {
                what: "the Ещё menu's first item to take the focus",
              },
            );
            const first = await focused(session);
            assert.match(first.role, /^menuitem/);
            await keys(session, [DOWN]);
            await screenshot(session, `${name}-more`);
            await keys(session, [ESCAPE]);
            assert.match(
              (await focused(session)).className,
              /\bmore\b/,
              "the focus is back on Ещё",
            );
          } else assert.equal(width, 1240, "the small window leaves tools out");
          assert.deepEqual(
            await session.execute(`return window.__errors ?? []`),
            [],
          );
        } catch (error) {
          await screenshot(session, `${name}-failed`).catch(() => undefined);
          throw error;
        } finally {
          await session.close();
        }
      });
});

describe("commands with the focus on a form control", () => {
  for (const [[width, height], lang] of [
    [SIZES[0], "ru"],
    [SIZES[1], "en"],
  ])
    it(`Ctrl+S saves from a ticked check box at ${width} x ${height} in ${lang}`, async () => {
      const source = join(desktop.home, `form-${width}.pdf`);
      writeFileSync(source, formPdf());
      const target = join(desktop.home, `filled-${width}.pdf`);
      const session = await driver.session([
        source,
        `--automation-save-to=${target}`,
      ]);
      try {
        await start(session, width, height, lang);
        await session.clickWhenReady(
          `document.querySelectorAll(".modes button")[1]`,
        );
        const form = word(lang, "Форма", "Form");
        const finder = `[...document.querySelectorAll(".toolbar button")].find((b) => b.textContent.includes("${form}"))`;
        await session.waitFor(`return !!${finder}`);
        await session.clickWhenReady(`${finder}`);
        await session.waitFor(
          `return !!document.querySelector('.form-field[data-kind="checkbox"] input')`,
        );
        await click(session, '.form-field[data-kind="checkbox"] input');
        await session.waitFor(
          `const i = document.querySelector('.form-field[data-kind="checkbox"] input'); return i.checked && document.activeElement === i`,
          { what: "the check box ticked and focused" },
        );
        await screenshot(session, `keyboard-form-${width}x${height}-${lang}`);
        await keys(session, ["s"], [CTRL]);
        await waitForFile(target, { session });
      } finally {
        await session.close();
      }
    });
});

describe("questions over the window", () => {
  /** The focused control's text (a check box by its label), while it stays inside `selector`. */
  const stop = async (session, selector) => {
    const now = await focused(session, selector);
    assert.ok(now.inside, `the focus left ${selector}: ${JSON.stringify(now)}`);
    return (
      now.text ||
      (await session.execute(
        `return document.activeElement.closest("label")?.textContent.trim()`,
      ))
    );
  };
  const round = async (session, selector, count) => {
    const stops = [];
    for (let i = 0; i < count; i++) {
      stops.push(await stop(session, selector));
      await keys(session, [TAB]);
    }
    return stops;
  };

  it("the close guard and the merge question hold the focus: Tab goes round their answers, Escape dismisses", async () => {
    let session = await driver.session([FOUR]);
    try {
      await start(session, ...SIZES[1], "en");
      await keys(session, ["]"]); // turns the page: unsaved work
      await session.waitFor(
        `return document.querySelector(".counts")?.textContent.includes("·")`,
      );
      await click(session, ".tabs-bar .tab.current .tab-close");
      await session.waitFor(`return !!document.querySelector(".closeguard")`);
      await session.painted();
      await screenshot(session, "keyboard-close-guard-en");
      assert.deepEqual(await round(session, ".closeguard", 4), [
        "Save",
        "Don't save",
        "Cancel",
        "Save",
      ]);
      await keys(session, [ESCAPE]);
      await session.waitFor(`return !document.querySelector(".closeguard")`);
      // Kept, and the focus is back on the tab's close button that asked.
      assert.equal(
        (await focused(session, ".tabs-bar .tab.current .tab-close")).inside,
        true,
      );
      // Asked again and answered from the keys alone: the tab goes without saving.
      await keys(session, [ENTER]);
      await session.waitFor(`return !!document.querySelector(".closeguard")`);
      await keys(session, [TAB, ENTER]);
      await session.waitFor(`return !document.querySelector(".closeguard")
        && ![...document.querySelectorAll(".tab-name")].some((name) => name.textContent === "pdflatex-4-pages.pdf")`);
      await storeLanguage(session, "ru");
    } finally {
      await session.close();
    }

    session = await driver.session([
      FOUR,
      join(FIXTURES, "minimal-document.pdf"),
    ]);
    try {
      await session.waitFor(
        `return !!document.querySelector(".drop-choice-overlay")`,
      );
      await session.painted();
      await screenshot(session, "keyboard-merge-question-ru");
      assert.deepEqual(await round(session, ".drop-choice-overlay", 4), [
        "Объединить в один",
        "Открыть по отдельности",
        "Больше не спрашивать",
        "Объединить в один",
      ]);
      await keys(session, [ESCAPE]);
      await session.waitFor(
        `return !document.querySelector(".drop-choice-overlay")`,
      );
    } finally {
      await session.close();
    }
  });
});

describe("tabs and the page grid by keys", () => {
  it("the arrows switch document tabs and move through the page grid, which names its active cell", async () => {
    const session = await driver.session([
      FOUR,
      join(FIXTURES, "minimal-document.pdf"),
    ]);
    try {
      // The question takes the focus on its first button; Tab goes to the next, "Открыть по отдельности".
      await session.waitFor(
        `return document.activeElement?.closest(".drop-choice-overlay") != null`,
        {
          what: "the merge question holding the focus",
        },
      );
      await keys(session, [TAB]);
      await session.waitFor(
        `return document.activeElement?.textContent === "Открыть по отдельности"`,
      );
      await keys(session, [ENTER]);
      await session.waitFor(
        `return document.querySelectorAll(".tabs-bar .tab-name").length === 2`,
      );
      await start(session, ...SIZES[0], "ru");
      const current = () =>
        session.execute(
          `return document.querySelector(".tabs-bar .tab.current .tab-name").textContent`,
        );
      const first = await current();
      await session.execute(
        `document.querySelector(".tabs-bar .tab.current").focus(); return 1;`,
      );
      await keys(session, [RIGHT]);
      await session.waitFor(
        `return document.querySelector(".tabs-bar .tab.current .tab-name").textContent !== ${JSON.stringify(first)}`,
      );
      assert.equal(
        (await focused(session)).role,
        "tab",
        "the focus follows the tab",
      );
      await keys(session, ["\uE011"]); // Home: the first tab
      await session.waitFor(
        `return document.querySelector(".tabs-bar .tab.current .tab-name").textContent === ${JSON.stringify(first)}`,
      );
      await screenshot(session, "keyboard-tabs");

      // Each tab keeps its own modes and grid: the ones shown.
      await session.clickWhenReady(
        `[...document.querySelectorAll(".modes button")].find((b) => b.offsetParent !== null && b.textContent.includes("Страницы"))`,
      );
      const grid = `[...document.querySelectorAll(".page-grid")].find((grid) => grid.offsetParent !== null)`;
      await session.waitFor(
        `return !!${grid}?.querySelector(".page-grid-canvas > *")`,
      );
      await session.execute(`${grid}.focus(); return 1;`);
      const active = () =>
        session.execute(`const id = ${grid}.getAttribute("aria-activedescendant");
          return id ? document.getElementById(id)?.getAttribute("aria-label") ?? null : null;`);
      const before = await active();
      await keys(session, [RIGHT]);
      const one =
        await session.waitFor(`const id = ${grid}.getAttribute("aria-activedescendant");
        const label = id ? document.getElementById(id)?.getAttribute("aria-label") ?? null : null;
        return label !== ${JSON.stringify(before)} ? label : null;`);
      await keys(session, [RIGHT]);
      const two =
        await session.waitFor(`const id = ${grid}.getAttribute("aria-activedescendant");
        const label = id ? document.getElementById(id)?.getAttribute("aria-label") ?? null : null;
        return label !== ${JSON.stringify(one)} ? label : null;`);
      assert.match(one ?? "", /Страница \d/);
      assert.match(two ?? "", /Страница \d/);
      assert.notEqual(one, two, "ArrowRight moved the active cell");
      await screenshot(session, "keyboard-grid");
      assert.deepEqual(
        await session.execute(`return window.__errors ?? []`),
        [],
      );
    } finally {
      await session.close();
    }
  });
});
