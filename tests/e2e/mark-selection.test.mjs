// One selected mark at a time, in the real window through the mouse and
// keys: a cover drawn after a highlight was picked leaves only the cover
// selected, so Delete removes the cover alone; choosing a tool drops the
// selection; a click on empty paper clears it.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { DELETE, Desktop, ENTER, ESCAPE, FIXTURES, inSession, keys, pointer, revealTool, screenshot } from "./harness.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

/** A real click at a window point. */
const clickAt = (session, { x, y }) =>
  pointer(session, [
    { type: "pointerMove", x, y, duration: 0 },
    { type: "pointerDown", button: 0 },
    { type: "pointerUp", button: 0 },
  ]);

/** A real drag from one window point to another. */
const drag = (session, from, to) =>
  pointer(session, [
    { type: "pointerMove", ...from, duration: 0 },
    { type: "pointerDown", button: 0 },
    { type: "pointerMove", ...to, duration: 200 },
    { type: "pointerUp", button: 0 },
  ]);

/** Clicks the toolbar button whose title starts with `label` and a dash (an annotate tool). */
async function tool(session, label) {
  const find = `[...document.querySelectorAll(".toolbar button")].find((b) => (b.title ?? "").startsWith(${JSON.stringify(label + " —")}))`;
  await session.waitFor(`return ${find} != null`, { what: `the ${label} tool` });
  // A tool the row has no room for is in its "Ещё ▾" menu.
  await revealTool(session, `return ${find};`);
  const point = await session.waitFor(
    `const b = ${find};
     const r = b.getBoundingClientRect();
     return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
    { what: `the ${label} tool` },
  );
  await clickAt(session, point);
}

/** The annotate mode over page 1; answers a function from page fractions (from the top-left) to window points. */
async function annotatePage(session) {
  await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .page-paper:not(.busy)') !== null`);
  const mode = await session.execute(
    `const b = [...document.querySelectorAll(".modes button")].find((b) => b.textContent.includes("Пометки"));
     const r = b.getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
  );
  await clickAt(session, mode);
  await session.waitFor(`return document.querySelector(".tool-settings") !== null`);
  const [left, top, width, shown] = await session.execute(
    `const r = document.querySelector('.page-cell[data-page="1"] .page-paper').getBoundingClientRect();
     return [r.left, r.top, r.width, Math.min(r.height, innerHeight - r.top - 40)];`,
  );
  return (fx, fy) => ({ x: Math.round(left + width * fx), y: Math.round(top + shown * fy) });
}

const SELECTED = `return [...document.querySelectorAll('.page-cell .selected')].map((e) => e.className)`;
// A drag over two lines of text highlights each line: one mark a line.
const highlight = `document.querySelector('.page-cell[data-page="1"] .annotation[data-kind="highlight"]')`;
const pickedHighlight = `document.querySelector('.page-cell[data-page="1"] .annotation[data-kind="highlight"].selected')`;
const cover = `document.querySelector('.page-cell[data-page="1"] .markup[data-kind="cover"]')`;

describe("selecting marks", () => {
  it("a cover drawn after picking a highlight is the only selection: Delete removes the cover, the highlight stays", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        const at = await annotatePage(session);
        await tool(session, "Маркер");
        await drag(session, at(0.2, 0.3), at(0.6, 0.34));
        await session.waitFor(`return ${highlight} !== null`);
        await tool(session, "Маркер"); // the tool off: marks take the pointer
        await clickAt(session, at(0.4, 0.32));
        await session.waitFor(`return ${pickedHighlight} !== null`, { what: "the highlight picked" });
        await tool(session, "Замазка");
        await session.waitFor(`return ${pickedHighlight} === null`, {
          what: "the highlight no longer selected once a tool is chosen",
        });
        await drag(session, at(0.2, 0.6), at(0.6, 0.7));
        await session.waitFor(`return ${cover}?.classList.contains("selected")`, { what: "the cover selected" });
        assert.deepEqual(await session.execute(SELECTED), ["markup selected"]);
        await screenshot(session, "mark-selection-cover");
        await keys(session, [DELETE]);
        await session.waitFor(`return ${cover} === null`, { what: "the cover removed" });
        assert.notEqual(await session.execute(`return ${highlight}`), null, "the highlight stays");
        assert.match(await session.execute(`return document.querySelector(".status-note")?.textContent ?? ""`), /Разметка убрана/);
      },
      "mark-selection-delete-failure",
    );
  });

  it("a click on empty paper clears the selection", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        const at = await annotatePage(session);
        await tool(session, "Маркер");
        await drag(session, at(0.2, 0.3), at(0.6, 0.34));
        await session.waitFor(`return ${highlight} !== null`);
        await tool(session, "Маркер");
        await clickAt(session, at(0.4, 0.32));
        await session.waitFor(`return ${pickedHighlight} !== null`, { what: "the highlight picked" });
        await clickAt(session, at(0.5, 0.9));
        await session.waitFor(`return document.querySelectorAll(".page-cell .selected").length === 0`, {
          what: "nothing selected after a click on the paper",
        });
        // Delete now removes nothing.
        await keys(session, [DELETE]);
        assert.notEqual(await session.execute(`return ${highlight}`), null, "the highlight stays");
      },
      "mark-selection-paper-failure",
    );
  });

  it("the line width reads a comma as the point on Enter, and Escape puts the width back and leaves the tool on", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        await annotatePage(session);
        await tool(session, "Рисовать");
        const field = `document.querySelector('.tool-width-field input')`;
        const centre = await session.waitFor(
          `const f = ${field}; if (!f) return null;
           const r = f.getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
          { what: "the line width field" },
        );
        // The click selects the width, so the digits typed replace it.
        await clickAt(session, centre);
        await keys(session, ["3", ",", "5", ENTER]);
        await session.waitFor(`return ${field}.value === "3.5" && document.activeElement !== ${field}`, {
          what: "the width 3,5 taken as 3.5",
        });
        await clickAt(session, centre);
        await keys(session, ["9", ESCAPE]);
        await session.waitFor(`return ${field}.value === "3.5" && document.activeElement !== ${field}`, {
          what: "the width put back by Escape",
        });
        assert.ok(
          await session.execute(`return [...document.querySelectorAll(".toolbar button.active")].some((b) => b.title.startsWith("Рисовать"))`),
          "the drawing tool stays on",
        );
      },
      "line-width-failure",
    );
  });
});
