// One command, one rule, in the real window: printing is refused alike by
// the header's button, the context menu and Ctrl+P while the tab works (here
// while its save dialog is open), and offered alike by all three afterwards.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, ESCAPE, FIXTURES, inSession, keys, pointer, quietMoment, screenshot, waitFor, waitForFile } from "./harness.mjs";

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

/** A right click in the middle of page 1: the context menu opens. */
async function openMenu(session) {
  const at = await session.execute(
    `const r = document.querySelector('.page-cell[data-page="1"] .page-paper').getBoundingClientRect();
     return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + Math.min(r.height, innerHeight - r.top) / 2) };`,
  );
  await pointer(session, [
    { type: "pointerMove", ...at, duration: 0 },
    { type: "pointerDown", button: 2 },
    { type: "pointerUp", button: 2 },
  ]);
  await session.waitFor(`return document.querySelector(".context-menu") !== null`, { what: "the context menu" });
}

/** The open context menu's "Печать" item as {disabled, keys}. */
const menuPrint = (session) =>
  session.execute(
    `const b = [...document.querySelectorAll(".context-menu button")].find((b) => b.querySelector(".context-label")?.textContent === "Печать");
     return b ? { disabled: b.disabled, keys: b.querySelector(".context-keys")?.textContent ?? "" } : null;`,
  );

const headerPrint = (session) =>
  session.execute(`return document.querySelector('.head-actions button[aria-label="Печать"]')?.disabled ?? null`);

describe("the print command", () => {
  it("is refused by the button, the menu and Ctrl+P while the tab works, and offered by all three after", async () => {
    const printed = join(desktop.home, "printed.pdf");
    await inSession(
      driver,
      [FOUR, `--automation-print-to=${printed}`],
      async (session) => {
        await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .page-paper:not(.busy)') !== null`);
        assert.equal(await headerPrint(session), false);
        await keys(session, ["]"]); // a change to save

        // With the menu open, the save dialog is left open: the tab works until it is answered.
        await openMenu(session);
        assert.deepEqual(await menuPrint(session), { disabled: false, keys: "Ctrl+P" });
        await keys(session, ["s"], [CTRL]);
        await session.waitFor(`return document.querySelector('.head-actions button[aria-label="Печать"]')?.disabled === true`, {
          what: "the header's print button disabled while saving",
        });
        assert.deepEqual(await menuPrint(session), { disabled: true, keys: "Ctrl+P" });
        // Keys reach the page meanwhile (F1 shows the keys), but Ctrl+P does not print.
        await keys(session, ["\uE031"]);
        await session.waitFor(`return document.querySelector(".settings.shortcuts") !== null`, { what: "the keys dialog" });
        await keys(session, ["p"], [CTRL]);
        await quietMoment();
        assert.equal(existsSync(printed), false, "Ctrl+P printed nothing while the tab worked");
        await screenshot(session, "commands-print-refused");

        // The save dialog is cancelled: printing is offered everywhere again.
        await waitFor(() => desktop.closeWindow("Сохранить"), { what: "the save dialog closed" });
        await session.waitFor(`return document.querySelector('.head-actions button[aria-label="Печать"]')?.disabled === false`, {
          what: "the header's print button enabled again",
        });
        await keys(session, [ESCAPE]);
        await openMenu(session);
        assert.deepEqual(await menuPrint(session), { disabled: false, keys: "Ctrl+P" });
        await keys(session, [ESCAPE]);
        await keys(session, ["p"], [CTRL]);
        await waitForFile(printed, { session });
      },
      "commands-print-failure",
    );
  });
});
