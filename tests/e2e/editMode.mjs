// Steps of the edit-mode tests, each ending in a state of the window: the
// mode switched on, an object under the pointer known to the object layer,
// a live edit taken into the document.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { pointer, waitFor } from "./harness.mjs";

const EDIT_TAB = `[...document.querySelectorAll('.modes [role="tab"]')].find((b) => b.textContent.trim() === "Правка")`;
// The header's undo button: on once an edit has reached the document and is recorded.
const UNDO = `document.querySelector('.head-files button[aria-label="Отменить"]')`;

/** The box of the first word `word` on page `page` (1 unless given), points from the top-left corner. */
export function wordBox(file, word, page = 1) {
  const xml = execFileSync("pdftotext", ["-bbox", "-f", String(page), "-l", String(page), file, "-"]).toString();
  const match = new RegExp(`<word xMin="([\\d.]+)" yMin="([\\d.]+)" xMax="([\\d.]+)" yMax="([\\d.]+)">${word}</word>`).exec(xml);
  assert.ok(match, `${word} is on the page`);
  const [xMin, yMin, xMax, yMax] = match.slice(1).map(Number);
  return { xMin, yMin, xMax, yMax };
}

/** Switches the document's tab to edit mode; resolves once page 1's object layer is there. */
export async function openEditMode(session) {
  await session.waitFor(`return ${EDIT_TAB} !== undefined`);
  await session.clickWhenReady(`${EDIT_TAB}`);
  await session.waitFor(`return document.querySelector(".page-cell .object-overlay") !== null`);
}

/** The object layer's box in the window and its pixels per point for a page `pageWidthPt` wide. */
export async function objectLayer(session, pageWidthPt) {
  const layer = await session.execute(`const r = document.querySelector(".page-cell .object-overlay").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };`);
  return { ...layer, px: layer.width / pageWidthPt };
}

/** The window point in the middle of `box` (points from the page's top-left) on `layer`. */
export const middleOf = (layer, box) => ({
  x: Math.round(layer.left + ((box.xMin + box.xMax) / 2) * layer.px),
  y: Math.round(layer.top + ((box.yMin + box.yMax) / 2) * layer.px),
});

/** A pointer move to (x, y) of the window. */
export const pointerMove = (x, y) => ({ type: "pointerMove", x, y, origin: "viewport", duration: 50 });

/**
 * Holds the pointer over (x, y), nudging it a pixel to and fro, until the
 * object layer shows the object there: the page's objects have been listed,
 * so a press there takes that object.
 */
export async function pointAtObject(session, { x, y }) {
  let nudge = 0;
  await waitFor(
    async () => {
      await pointer(session, [pointerMove(x + (nudge++ % 2), y)]);
      await session.painted();
      return session.execute(`return document.querySelector(".object-overlay .object-box.hover") !== null`);
    },
    { what: `an object under the pointer at ${x}, ${y}`, session, interval: 200 },
  );
}

/** Resolves once every live edit made so far has reached the document (the last one is recorded for undo). */
export const liveEditsDone = (session) =>
  session.waitFor(`const undo = ${UNDO}; return !!undo && !undo.disabled`, { what: "the live edit to reach the document" });

/** Sets a form control's value the way typing does, so React sees it (a script for `session.execute`). */
export const setValue = (selector, value, event) => `
  const el = document.querySelector(${JSON.stringify(selector)});
  const proto = Object.getPrototypeOf(el);
  Object.getOwnPropertyDescriptor(proto, "value").set.call(el, ${JSON.stringify(value)});
  el.dispatchEvent(new Event(${JSON.stringify(event)}, { bubbles: true }));`;

/**
 * Places `text` in DejaVu Sans from edit mode's text panel (the mode on);
 * resolves once the new text is on the page and selected, the panel emptied.
 */
export async function placeText(session, text) {
  await session.clickWhenReady(`[...document.querySelectorAll(".toolbar button")].find((b) => b.textContent.trim() === "Надпись")`);
  await session.waitFor(`return document.querySelector(".text-panel textarea") !== null`);
  await session.execute(setValue(".text-panel textarea", text, "input"));
  // The installed fonts are listed once the backend has read them.
  const dejavu = await session.waitFor(
    `return [...document.querySelectorAll(".text-panel select option")].map((o) => o.value).find((v) => v.endsWith("/DejaVuSans.ttf")) ?? null`,
    { what: "DejaVu Sans to be offered" },
  );
  await session.execute(setValue(".text-panel .font-chooser select", dejavu, "change"));
  // The glyph check answers after typing rests; then the button turns on.
  await session.waitFor(`return document.querySelector(".text-panel .place-text")?.disabled === false`);
  await session.clickWhenReady(`document.querySelector(".text-panel .place-text")`);
  await session.waitFor(`return document.querySelector(".text-panel textarea").value === "" && document.querySelector(".object-box.selected") !== null`);
}
