// Every control of every mode is reachable at the window's default size and
// at the smallest it allows, in Russian and in English: each button and
// field of the bars is inside the window where a click reaches it, or is
// listed in the open "Ещё ▾" menu of its row, inside the window too.
// Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, ESCAPE, FIXTURES, inSession, keys, screenshot } from "./harness.mjs";
import { clickFound, pageDrawn, resize, SIZES, switchLanguage, word } from "./windowFit.mjs";

const FORMS = join(FIXTURES, "pdflatex-forms.pdf");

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
const BARS = ".head, .toolbar, .tool-settings, .statusbar, .sidebar-head";

/**
 * The controls of the shown tab's bars: for each, its name and where it is,
 * "window" (wholly inside the window and the first to take a click at its
 * middle), "menu" (in a closed "Ещё ▾" menu) or "out".
 */
const controls = (session) =>
  session.execute(
    `const panel = ${shown};
     const named = (e) => (e.getAttribute("aria-label") || e.textContent.trim() || e.title || e.name || e.type).trim().slice(0, 40);
     return [...panel.querySelectorAll(arguments[0])].flatMap((bar) =>
       [...bar.querySelectorAll("button, input:not([type=file]):not([hidden]), select, textarea")]).map((e) => {
         if (e.closest(".more-menu")) return { name: named(e), where: "menu" };
         const r = e.getBoundingClientRect();
         const inside = r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
         const hit = inside && e.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
         return { name: named(e), where: hit ? "window" : "out", box: [r.left, r.top, r.right, r.bottom].map(Math.round) };
       });`,
    BARS,
  );

/** Opens each "Ещё ▾" menu of the shown tab in turn: every item in it stands inside the window and takes a click. */
async function menusReachable(session, what) {
  const count = await session.execute(`return ${shown}.querySelectorAll(".row-more .more").length`);
  const listed = [];
  for (let i = 0; i < count; i++) {
    await clickFound(session, `return ${shown}.querySelectorAll(".row-more .more")[${i}];`);
    const items = await session.waitFor(
      `const menu = ${shown}.querySelectorAll(".row-more .more-menu")[${i}];
       if (!menu || menu.hidden) return false;
       return [...menu.querySelectorAll("button")].map((e) => {
         const r = e.getBoundingClientRect();
         const inside = r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
         return { name: (e.getAttribute("aria-label") || e.textContent).trim(),
                  hit: inside && e.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)) };
       });`,
    );
    for (const item of items) assert.ok(item.hit, `${what}: "${item.name}" in the menu is inside the window and takes a click`);
    listed.push(...items.map((item) => item.name));
    await screenshot(session, `${what}-menu-${i}`);
    await keys(session, [ESCAPE]);
    await session.waitFor(`return ${shown}.querySelectorAll(".row-more .more-menu")[${i}].hidden`);
  }
  return listed;
}

async function toMode(session, index) {
  await session.clickWhenReady(`${shown}.querySelectorAll(".modes button")[${index}]`);
  await session.waitFor(`return ${shown}.querySelectorAll(".modes button")[${index}].classList.contains("active")`);
  await session.painted();
}

const MODES = ["reader", "annotate", "edit", "pages"];

describe("every control within reach", () => {
  it("each mode's controls are inside the window or in the open 'Ещё' menu, at both sizes, in both languages", async () => {
    await inSession(
      driver,
      [FORMS],
      async (session) => {
        await pageDrawn(session);
        // Unsaved work: "Сохранить" and "Вернуть как было" join the header.
        await keys(session, ["]"]);
        await session.waitFor(`return [...${shown}.querySelectorAll(".head button")].some((b) => b.classList.contains("primary"))`);
        for (const lang of ["ru", "en"]) {
          await switchLanguage(session, lang);
          for (const [width, height] of SIZES) {
            await resize(session, width, height);
            for (const [index, mode] of MODES.entries()) {
              await toMode(session, index);
              // In the markup mode a drawing tool fills the settings bar the most.
              if (mode === "annotate")
                await session.clickWhenReady(
                  `[...${shown}.querySelectorAll(".toolbar button")].find((b) => b.title.startsWith(${JSON.stringify(word(lang, "Рисовать —", "Draw —"))}))`,
                );
              if (mode === "annotate") await session.waitFor(`return !!${shown}.querySelector(".tool-brushes")`);
              await session.painted();
              const what = `fit-${mode}-${width}x${height}-${lang}`;
              await screenshot(session, what);
              // A mode's hint stands in the row with room for a few words, on one line, or not at all.
              const hint = await session.execute(
                `const h = ${shown}.querySelector(".toolbar .tools-hint");
                 return h && { width: h.getBoundingClientRect().width, lines: h.getClientRects().length, wraps: h.scrollHeight > h.clientHeight + 1 };`,
              );
              if (hint) assert.ok(hint.width >= 60 && !hint.wraps, `${what}: the hint ${JSON.stringify(hint)}`);
              const found = await controls(session);
              const out = found.filter((c) => c.where === "out");
              assert.deepEqual(out, [], `${what}: controls out of reach`);
              const inMenu = found.filter((c) => c.where === "menu").map((c) => c.name);
              const listed = await menusReachable(session, what);
              assert.deepEqual(listed.toSorted(), inMenu.toSorted(), `${what}: the menus list what the rows leave out`);
              // The mode's "Готово" always stands in the row.
              if (mode !== "reader")
                assert.ok(found.some((c) => c.name === word(lang, "Готово", "Done") && c.where === "window"), `${what}: Готово`);
              if (mode === "annotate") await keys(session, [ESCAPE]);
            }
          }
        }
      },
      "window-fit-failure",
    );
  });
});
