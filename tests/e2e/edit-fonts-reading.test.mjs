// Edit mode reads the fonts of the document's first 50 pages when it opens.
// In the real window on Debian's gnuplot manual: edit mode is entered and
// left at once, and page 60, asked while that reading still runs, is drawn
// between its pieces, not after the whole reading. The page's commands are
// noted as the page sends them and as their answers arrive.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { after, before, describe, it } from "node:test";
import { Desktop, ENTER, inSession, keys } from "./harness.mjs";

// gnuplot-doc
const MANUAL = "/usr/share/doc/gnuplot/gnuplot.pdf";
const TAB = (label) => `[...document.querySelectorAll('.modes [role="tab"]')].find((b) => b.textContent.trim() === ${JSON.stringify(label)})`;
const FONT_COMMANDS = ["font_repertoire", "document_fonts"];

// Notes every backend command the page sends: its name, its arguments, and
// the order in which it was asked and answered.
const NOTE_COMMANDS = `
  if (!window.__noted) {
    window.__noted = [];
    let tick = 0;
    const own = window.fetch;
    window.fetch = function (input, init) {
      const url = String(input instanceof Request ? input.url : input);
      if (!url.startsWith("ipc://localhost/") || url.startsWith("ipc://localhost/plugin")) return own.call(this, input, init);
      const name = decodeURIComponent(url.slice("ipc://localhost/".length).split("?")[0]);
      let args = null;
      try { args = typeof init?.body === "string" ? JSON.parse(init.body) : null; } catch { args = null; }
      const note = { name, args, asked: ++tick, answered: null };
      window.__noted.push(note);
      const answer = own.call(this, input, init);
      answer.then(() => { note.answered = ++tick; }, () => { note.answered = ++tick; });
      return answer;
    };
  }`;

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

/** Enters edit mode, leaves it at once and asks for page 60; answers the commands noted until the reading ended. */
async function visit(session) {
  await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
  await session.execute(NOTE_COMMANDS);
  await session.clickWhenReady(TAB("Правка"));
  await session.waitFor(`return window.__noted.some((n) => n.name === "font_repertoire")`);
  await session.clickWhenReady(TAB("Просмотр"));
  await session.execute(`const field = document.querySelector(".page-input"); field.focus(); field.select();`);
  await keys(session, ["6", "0", ENTER]);
  await session.waitFor(`return document.querySelector('.page-cell[data-page="60"] .page-paper:not(.busy)') !== null`, {
    what: "page 60 drawn",
  });
  // The reading goes on to its end: 50 pages of each list.
  await session.waitFor(`const fonts = window.__noted.filter((n) => ${JSON.stringify(FONT_COMMANDS)}.includes(n.name));
    return fonts.length > 0 && fonts.every((n) => n.answered !== null) &&
      ${JSON.stringify(FONT_COMMANDS)}.every((name) => fonts.filter((n) => n.name === name).reduce((pages, n) => pages + n.args.maxPages, 0) === 50);`,
    { what: "edit mode's font reading to end" });
  return session.execute(`return window.__noted`);
}

describe("edit mode's font reading", () => {
  it("lets page 60, asked after a short visit to edit mode, be drawn while the reading still runs", async () => {
    assert.ok(existsSync(MANUAL), `${MANUAL} is installed (gnuplot-doc)`);
    // A loaded machine can finish the reading before the keys have asked for page 60, which then
    // proves nothing: the visit is made again in a new window, a few times at most.
    for (let attempt = 1; ; attempt++) {
      const noted = await inSession(driver, [MANUAL], (session) => visit(session), "edit-fonts-reading-failure");
      const fonts = noted.filter((n) => FONT_COMMANDS.includes(n.name));
      const picture = noted.find((n) => (n.name === "render_page" || n.name === "render_region") && n.args?.index === 59);
      assert.ok(picture, "page 60's picture was asked");
      const lastPiece = Math.max(...fonts.map((n) => n.answered));
      if (picture.asked > lastPiece && attempt < 3) continue;
      // Read in pieces, never the 50 pages at once.
      assert.ok(fonts.every((n) => n.args.maxPages <= 2), `pieces of at most 2 pages: ${fonts.map((n) => n.args.maxPages)}`);
      assert.ok(picture.asked < lastPiece, `page 60 was asked while the font reading still ran (attempt ${attempt})`);
      assert.ok(
        picture.answered < lastPiece,
        `page 60's picture (asked ${picture.asked}, answered ${picture.answered}) came before the reading's end (${lastPiece})`,
      );
      // One piece of each list at most was on its way when page 60 was asked.
      const inFlight = fonts.filter((n) => n.asked < picture.asked && n.answered > picture.asked);
      assert.ok(inFlight.length <= 2, `at most one piece of each list in flight: ${inFlight.length}`);
      return;
    }
  });
});
