// Edit mode's hidden objects and stacked texts in the real window, at both
// window sizes and in both languages: a line taken away with "Убрать" keeps
// its dashed box on the page where it lay, and a click on that box offers
// "Вернуть", which brings the line back; a text just placed over the line
// and pressed where both lie is the one dragged, not the smaller line beneath.
// Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, inSession, pointer, screenshot } from "./harness.mjs";
import { liveEditsDone, middleOf, objectLayer, openEditMode, placeText, pointAtObject, pointerMove, wordBox } from "./editMode.mjs";
import { resize, SIZES, switchLanguage, word } from "./windowFit.mjs";

const WRITER = join(FIXTURES, "libre-office-link.pdf");
const PAGE_WIDTH_PT = 595.304;
const LINE = "This is a link to an awesome blog.";
const PLACED = "Поверх строки лежит длинная новая надпись";

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

/** The box (window pixels) of the first object box matching `selector`, or null. */
const boxOf = (session, selector) =>
  session.execute(
    `const e = document.querySelector(arguments[0]); if (!e) return null; const r = e.getBoundingClientRect();
     return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, title: e.title };`,
    selector,
  );

const centre = (b) => ({ x: Math.round((b.left + b.right) / 2), y: Math.round((b.top + b.bottom) / 2) });
const press = (at) => [pointerMove(at.x, at.y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }];
const panelButton = (text) => `[...document.querySelectorAll(".object-panel .panel-actions button")].find((b) => b.textContent === ${JSON.stringify(text)})`;

describe("edit mode: hidden lines and stacked texts", () => {
  for (const [width, height] of SIZES) {
    it(`at ${width} x ${height}: a hidden line's box is where it lay and brings it back; the text on top is dragged`, async () => {
      await inSession(
        driver,
        [WRITER],
        async (session) => {
          await resize(session, width, height);
          await openEditMode(session);
          const layer = await objectLayer(session, PAGE_WIDTH_PT);
          const line = middleOf(layer, wordBox(WRITER, "This"));
          for (const lang of ["ru", "en"]) {
            await switchLanguage(session, lang);
            await pointAtObject(session, line);
            await pointer(session, press(line));
            await session.clickWhenReady(panelButton(word(lang, "Убрать", "Remove")));
            const hidden = await session.waitFor(
              `const e = document.querySelector(".object-box.hidden"); if (!e) return null; const r = e.getBoundingClientRect();
               return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };`,
              { what: "the hidden line's dashed box" },
            );
            const paper = await boxOf(session, ".page-cell .object-overlay");
            assert.ok(
              hidden.left >= paper.left && hidden.right <= paper.right && hidden.top >= paper.top && hidden.bottom <= paper.bottom,
              `the dashed box lies on the page: ${JSON.stringify({ hidden, paper })}`,
            );
            assert.ok(hidden.top <= line.y && hidden.bottom >= line.y, `where the line lay: ${JSON.stringify({ hidden, line })}`);
            await screenshot(session, `edit-hidden-box-${width}-${lang}`);
            // A click on empty paper, then one on the dashed box: it is picked, and "Вернуть" brings the line back.
            await pointer(session, press({ x: Math.round(paper.left + 30), y: line.y + 120 }));
            await session.waitFor(`return document.querySelector(".object-box.selected") === null`);
            await pointAtObject(session, centre(hidden));
            await pointer(session, press(centre(hidden)));
            await session.clickWhenReady(panelButton(word(lang, "Вернуть", "Restore")));
            await session.waitFor(`return document.querySelector(".object-box.hidden") === null`, { what: "the line shown again" });
          }

          // A long text placed, dragged over the line, then pressed where both lie and dragged on.
          await switchLanguage(session, "ru");
          await placeText(session, PLACED);
          await liveEditsDone(session);
          let placed = await boxOf(session, ".object-box.selected");
          assert.equal(placed.title, PLACED);
          const from = centre(placed);
          await pointer(session, [
            pointerMove(from.x, from.y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 },
            pointerMove(Math.round((from.x + line.x) / 2), Math.round((from.y + line.y) / 2)), pointerMove(line.x, line.y),
            { type: "pause", duration: 100 }, { type: "pointerUp", button: 0 },
          ]);
          placed = await session.waitFor(
            `const e = document.querySelector(".object-box.selected"); if (!e) return null; const r = e.getBoundingClientRect();
             return r.top <= ${line.y} && r.bottom >= ${line.y} && r.left <= ${line.x} && r.right >= ${line.x} ? { left: r.left, top: r.top, title: e.title } : null;`,
            { what: "the placed text over the line" },
          );
          await liveEditsDone(session);
          await screenshot(session, `edit-stacked-${width}-over`);
          await pointer(session, [
            pointerMove(line.x, line.y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 },
            pointerMove(line.x, line.y + 30), pointerMove(line.x, line.y + 60), { type: "pause", duration: 100 },
            { type: "pointerUp", button: 0 },
          ]);
          const moved = await session.waitFor(
            `const e = document.querySelector(".object-box.selected"); if (!e) return null; const r = e.getBoundingClientRect();
             return Math.abs(r.top - ${placed.top} - 60) <= 3 ? { top: r.top, title: e.title } : null;`,
            { what: "the text on top dragged 60 px down" },
          );
          assert.equal(moved.title, PLACED);
          await screenshot(session, `edit-stacked-${width}-dragged`);
          // The line beneath stayed: the pointer over its old place finds it.
          await pointAtObject(session, line);
          assert.equal((await boxOf(session, ".object-box.hover")).title, LINE);
        },
        `edit-hidden-box-${width}-failure`,
      );
    });
  }
});
