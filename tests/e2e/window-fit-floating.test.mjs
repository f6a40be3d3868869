// What floats over the page and what names the state stays whole inside the
// window, at its default size and at the smallest it allows, in Russian and
// in English: the context menu near the right edge, the colour picker of
// the markup settings bar, the typing popup opened low on the page, the side
// column's head, and the line of a failed opening. Screenshots go to
// build/e2e-screens/.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, ESCAPE, FIXTURES, inSession, keys, screenshot } from "./harness.mjs";
import { box, click, pageDrawn, pressAt, resize, SIZES, storeLanguage, switchLanguage, word } from "./windowFit.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const LOCKED = join(FIXTURES, "libreoffice-writer-password.pdf");
const RUNS = [
  [SIZES[0], "ru"],
  [SIZES[1], "en"],
  [SIZES[1], "ru"],
  [SIZES[0], "en"],
];

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

/** Every box of `selector`'s descendants lies inside its own box and the whole inside the window. */
const wholeInside = (session, selector) =>
  session.execute(
    `const root = document.querySelector(arguments[0]);
     const r = root.getBoundingClientRect();
     const out = [...root.querySelectorAll("*")].filter((e) => {
       const b = e.getBoundingClientRect();
       return b.width > 0 && (b.left < r.left - 1 || b.right > r.right + 1);
     }).map((e) => e.className || e.tagName);
     return { inWindow: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight, out,
              right: innerWidth - r.right };`,
    selector,
  );

async function chooseTool(session, lang, ru, en) {
  await session.clickWhenReady(
    `[...document.querySelectorAll(".toolbar button")].find((b) => b.title.startsWith(${JSON.stringify(word(lang, ru, en) + " —")}))`,
  );
  await session.waitFor(`return !!document.querySelector(".toolbar button[aria-pressed=true]")`);
}

async function toMode(session, index) {
  await session.clickWhenReady(`document.querySelectorAll(".modes button")[${index}]`);
  await session.waitFor(`return document.querySelectorAll(".modes button")[${index}].classList.contains("active")`);
  await session.painted();
}

describe("floating parts stay whole", () => {
  it("the context menu, the colour picker, the typing popup and the side column's head", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        await pageDrawn(session);
        for (const [[width, height], lang] of RUNS) {
          const what = `${width}x${height}-${lang}`;
          await switchLanguage(session, lang);
          await resize(session, width, height);
          await toMode(session, 0);

          // The side column's head: its whole label and its ▾.
          const head = await session.execute(
            `const label = document.querySelector(".sidebar-head-label"), arrow = document.querySelector(".sidebar-head-arrow");
             const h = document.querySelector(".sidebar-head").getBoundingClientRect(), a = arrow.getBoundingClientRect();
             return { cut: label.scrollWidth > label.clientWidth, arrow: a.width > 0 && a.right <= h.right && a.left >= h.left };`,
          );
          assert.deepEqual(head, { cut: false, arrow: true }, `${what}: the side column's head`);

          // The context menu opened on the page, 20 px from the window's right edge or the page's.
          const view = await box(session, ".page-scroll");
          const paper = await box(session, ".page-cell .page-paper");
          await pressAt(session, Math.min(paper.right, width - 30) - 20, view.top + 120, 2);
          await session.waitFor(`return !!document.querySelector(".context-menu")`);
          await session.painted();
          const menu = await session.execute(
            `const m = document.querySelector(".context-menu").getBoundingClientRect();
             const heights = [...document.querySelectorAll(".context-menu [role=menuitem]")].map((e) => e.getBoundingClientRect().height);
             return { gap: innerWidth - m.right, even: Math.max(...heights) - Math.min(...heights) < 1 };`,
          );
          await screenshot(session, `floating-context-menu-${what}`);
          assert.ok(Math.abs(menu.gap - 8) < 1, `${what}: the menu stands 8 px from the edge (${menu.gap})`);
          assert.ok(menu.even, `${what}: every item of the menu keeps to one line`);
          await keys(session, [ESCAPE]);
          await session.waitFor(`return !document.querySelector(".context-menu")`);

          // The colour picker with a fan open.
          await toMode(session, 1);
          await chooseTool(session, lang, "Маркер", "Highlighter");
          await click(session, ".tool-custom");
          await session.waitFor(`return !!document.querySelector(".color-picker")`);
          await session.clickWhenReady(`document.querySelector(".color-fan-tabs button")`);
          await session.waitFor(`return !!document.querySelector(".color-fan-note")`);
          await session.painted();
          await screenshot(session, `floating-color-picker-${what}`);
          const picker = await wholeInside(session, ".color-picker");
          assert.deepEqual(picker.out, [], `${what}: nothing sticks out of the colour picker`);
          // Escape in a number field being typed in puts the field back and leaves the picker open.
          const field = `.color-fields input[aria-label=G]`;
          const before = await session.execute(`return document.querySelector(arguments[0]).value`, field);
          await click(session, field);
          await keys(session, ["7"]);
          await session.waitFor(`return document.querySelector(${JSON.stringify(field)}).value !== ${JSON.stringify(before)}`);
          await keys(session, [ESCAPE]);
          await session.waitFor(`return document.querySelector(${JSON.stringify(field)})?.value === ${JSON.stringify(before)}`);
          assert.ok(await session.execute(`return !!document.querySelector(".color-picker")`), `${what}: the picker stays open`);
          await keys(session, [ESCAPE]);
          await session.waitFor(`return !document.querySelector(".color-picker")`);

          // The typing popup opened low on the page: "Добавить" above the status bar.
          await chooseTool(session, lang, "Надпись", "Text box");
          const status = await box(session, ".statusbar");
          await pressAt(session, (paper.left + Math.min(paper.right, width)) / 2, status.top - 12);
          await session.waitFor(`return !!document.querySelector(".text-overlay")`);
          await session.painted();
          await screenshot(session, `floating-text-popup-${what}`);
          const add = await box(session, ".text-overlay button[type=submit]");
          assert.ok(add.bottom <= status.top, `${what}: "${word(lang, "Добавить", "Add")}" above the status bar`);
          await keys(session, [ESCAPE]);
          await session.waitFor(`return !document.querySelector(".text-overlay")`);
          await keys(session, [ESCAPE]);
        }
      },
      "floating-failure",
    );
  });

  it("a failed opening names the file in full in the window's list of failures, and leaves no tab of its own", async () => {
    const broken = join(desktop.home, "сломанный-отчёт-за-третий-квартал.pdf");
    writeFileSync(broken, "%PDF-1.7\nnot a document at all\n");
    for (const [[width, height], lang] of RUNS.slice(0, 2)) {
      await inSession(driver, [], (session) => storeLanguage(session, lang));
      await inSession(
        driver,
        [broken],
        async (session) => {
          const what = `${width}x${height}-${lang}`;
          await resize(session, width, height);
          await session.waitFor(`return !!document.querySelector(".drop-failed .drop-failed-line")`);
          const line = await session.execute(
            `const e = document.querySelector(".drop-failed .drop-failed-line");
             const r = e.getBoundingClientRect();
             return { text: e.textContent, cut: e.scrollWidth > e.clientWidth || r.right > innerWidth || r.left < 0, width: r.width,
                      counter: !!document.querySelector(".statusbar .page-total, .statusbar .counts"),
                      tabs: [...document.querySelectorAll(".tabs-bar .tab-name")].map((n) => n.textContent) };`,
          );
          await screenshot(session, `floating-failed-open-${what}`);
          assert.ok(line.text.startsWith("сломанный-отчёт-за-третий-квартал.pdf: "), `${what}: ${line.text}`);
          // The file's tab went: the window shows an empty tab, named as every empty tab is.
          assert.deepEqual(line.tabs, [word(lang, "Новая вкладка", "New tab")]);
          assert.equal(line.counter, false, `${what}: no page counter without a document`);
          if (width === SIZES[0][0]) assert.equal(line.cut, false, `${what}: the line is whole (${line.width} px)`);
        },
        "floating-failed-open-failure",
      );
    }
    await inSession(driver, [], (session) => storeLanguage(session, "ru"));
    await inSession(driver, [LOCKED], async (session) => {
      await session.waitFor(`return !!document.querySelector(".password")`);
      const text = await session.execute(`return document.querySelector(".password").textContent`);
      assert.ok(text.includes("libreoffice-writer-password.pdf"), text);
      assert.equal(await session.execute(`return !!document.querySelector(".statusbar .page-total, .statusbar .counts")`), false);
      await screenshot(session, "floating-password");
    });
  });
});
