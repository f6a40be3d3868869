// The search panel in the real window: Ctrl+F opens it over a document from
// the command line, a typed word is searched after the field settles, the
// hits are listed with their pages and marked on the page, and Enter steps
// to the next hit. Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, keys, screenshot, waitForFile } from "./harness.mjs";
import { openEditMode } from "./editMode.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const WRITER = join(FIXTURES, "libre-office-link.pdf");

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

describe("search panel", () => {
  it("Ctrl+F, a word typed: hits listed with their pages and marked on the page; Enter steps", async () => {
    const session = await driver.session([FOUR]);
    try {
      await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
      await keys(session, ["f"], ["\uE009"]);
      await session.waitFor(`return document.activeElement?.closest(".search-panel") != null`);
      await keys(session, [..."information"]);
      const count = Number(
        await session.waitFor(`return /^1 \\/ (\\d+)/.exec(document.querySelector(".search-count")?.textContent ?? "")?.[1];`),
      );
      // The list holds the rows in its view and a few beyond. Scrolled a page
      // at a time, it has the rows of each new view by the frame that paints
      // it, and shows all its rows from top to end. A row with the keyboard's
      // focus keeps it while the list is scrolled far from it.
      const walk = await session.run(
        `const count = arguments[0];
         const list = document.querySelector(".search-list");
         const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
         const rows = {};
         const missing = [];
         const focused = list.querySelector(".search-hit");
         focused.focus();
         for (let top = 0; ; top += list.clientHeight - 20) {
           list.scrollTop = top;
           await frame();
           const present = new Map([...list.querySelectorAll(".search-hit")].map((b) => [
             Number(b.getAttribute("aria-posinset")),
             [b.getAttribute("aria-setsize"), b.querySelector(".search-page").textContent, b.querySelector(".search-context").textContent],
           ]));
           const height = list.querySelector(".search-hit").getBoundingClientRect().height;
           const last = Math.min(count, Math.ceil((list.scrollTop + list.clientHeight) / height));
           for (let place = Math.floor(list.scrollTop / height) + 1; place <= last; place++) {
             if (!present.has(place)) missing.push(place + " at " + list.scrollTop);
           }
           for (const [place, row] of present) rows[place] = row;
           if (list.scrollTop + list.clientHeight >= list.scrollHeight - 1) break;
         }
         const keptAway = document.activeElement === focused && focused.isConnected;
         list.scrollTop = 0;
         await frame();
         const keptBack = document.activeElement === focused && focused.getAttribute("aria-posinset") === "1";
         document.querySelector(".search-panel input").focus();
         return { rows, missing, keptAway, keptBack };`,
        count,
      );
      assert.deepEqual(walk.missing, [], "rows of a view missing in the frame that paints it");
      assert.deepEqual([walk.keptAway, walk.keptBack], [true, true], "the focused first row keeps the focus at the list's end and back");
      const byPlace = new Map(
        Object.entries(walk.rows).map(([place, [size, page, context]]) => {
          assert.equal(size, String(count));
          return [Number(place), [page, context]];
        }),
      );
      assert.deepEqual([...byPlace.keys()].sort((a, b) => a - b), Array.from({ length: count }, (_, i) => i + 1));
      const listed = [...byPlace.entries()].sort(([a], [b]) => a - b).map(([, row]) => row);
      assert.ok(count >= 2, `several hits: ${count}`);
      const pages = listed.map(([page]) => Number(page.replace(/\D+/g, "")));
      assert.deepEqual([...pages].sort((a, b) => a - b), pages, "hits are listed in page order");
      assert.ok(pages.includes(2) && pages.includes(3), `pages 2 and 3 have the word: ${JSON.stringify(listed)}`);
      assert.ok(listed.every(([, context]) => /information/i.test(context)));
      assert.match(await session.execute(`return document.querySelector(".search-count").textContent`), new RegExp(`^1 / ${listed.length}`));
      await session.waitFor(`return document.querySelector(".search-mark.active") !== null`);
      await screenshot(session, "search-hits");
      await keys(session, ["\uE007"]); // Enter: the next hit
      await session.waitFor(`return document.querySelector(".search-count").textContent.startsWith("2 / ${listed.length}")`);
      assert.equal(await session.execute(`return document.querySelectorAll(".search-hit.active").length`), 1);
      await keys(session, ["\uE00C"]); // Escape closes the panel
      await session.waitFor(`return document.querySelector(".search-panel") === null && document.querySelector(".search-mark") === null`);
    } finally {
      await session.close();
    }
  });

  it("a word typed and the panel closed before it settles: the panel opens again with the whole word, searched", async () => {
    const session = await driver.session([FOUR]);
    try {
      await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
      await keys(session, ["f"], ["\uE009"]);
      await session.waitFor(`return document.activeElement?.closest(".search-panel") != null`);
      await keys(session, [..."Kjift", "\uE00C"]);
      await session.waitFor(`return document.querySelector(".search-panel") === null`);
      await keys(session, ["f"], ["\uE009"]);
      await session.waitFor(
        `return document.querySelector(".search-panel input")?.value === "Kjift"
           && document.querySelectorAll(".search-hit").length > 0
           && [...document.querySelectorAll(".search-hit .search-context")].every((c) => c.textContent.includes("Kjift"))`,
      );
    } finally {
      await session.close();
    }
  });
});

describe("repeat search", () => {
  it("a search repeated after text was placed on a page lists the new text", async () => {
    const session = await driver.session([WRITER]);
    try {
      await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
      await keys(session, ["f"], ["\uE009"]);
      await session.waitFor(`return document.activeElement?.closest(".search-panel") != null`);
      await keys(session, [..."Zebrafish"]);
      await session.waitFor(`return /Ничего не найдено/.test(document.querySelector(".search-count").textContent)`);
      await keys(session, ["\uE00C"]);
      await session.waitFor(`return document.querySelector(".search-panel") === null`);

      // The word placed on the page as real text from edit mode's text panel.
      await openEditMode(session);
      await session.clickWhenReady(`[...document.querySelectorAll(".toolbar button")].find((b) => b.textContent.trim() === "Надпись")`);
      await session.waitFor(`return document.querySelector(".text-panel textarea") !== null`);
      await session.execute(`
        const area = document.querySelector(".text-panel textarea");
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(area, "Zebrafish");
        area.dispatchEvent(new Event("input", { bubbles: true }));
        const fonts = document.querySelector(".text-panel .font-chooser select");
        const dejavu = [...fonts.options].map((o) => o.value).find((v) => v.endsWith("/DejaVuSans.ttf"));
        Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(fonts, dejavu);
        fonts.dispatchEvent(new Event("change", { bubbles: true }));`);
      await session.waitFor(`return document.querySelector(".text-panel .place-text")?.disabled === false`);
      await session.clickWhenReady(`document.querySelector(".text-panel .place-text")`);
      await session.waitFor(`return document.querySelector(".text-panel textarea").value === "" && document.querySelector(".object-box.selected") !== null`);

      // The same query again: the panel opens with it and searches the changed page.
      await keys(session, ["f"], ["\uE009"]);
      await session.waitFor(`return document.querySelector(".search-panel input")?.value === "Zebrafish"`);
      await session.waitFor(`return document.querySelectorAll(".search-hit").length === 1 && /^1 \\/ 1/.test(document.querySelector(".search-count").textContent)`);
      assert.match(await session.execute(`return document.querySelector(".search-hit .search-context").textContent`), /Zebrafish/);
      await screenshot(session, "search-after-edit");
    } finally {
      await session.close();
    }
  });
});

describe("highlight", () => {
  it("a highlight drawn with the mouse is shown, saved with Ctrl+S and drawn by poppler", async () => {
    const { execFileSync } = await import("node:child_process");
    const target = join(desktop.home, "highlighted.pdf");
    const session = await driver.session([FOUR, `--automation-save-to=${target}`]);
    try {
      await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
      await session.clickWhenReady(`document.querySelectorAll(".modes button")[1]`);
      await session.waitFor(`return [...document.querySelectorAll("button")].some((b) => /^(Маркер|Highlighter) —/.test(b.title ?? ""))`);
      await session.clickWhenReady(`[...document.querySelectorAll("button")].find((b) => /^(Маркер|Highlighter) —/.test(b.title ?? ""))`);
      await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .page-paper.drawing') !== null`);
      const box = await session.execute(
        `const r = document.querySelector('.page-cell[data-page="1"] .page-paper').getBoundingClientRect(); return [r.left, r.top, r.width, r.height];`,
      );
      const [left, top, width, height] = box.map(Math.round);
      const from = { x: left + Math.round(width * 0.2), y: top + Math.round(height * 0.3) };
      const to = { x: left + Math.round(width * 0.6), y: top + Math.round(height * 0.35) };
      await session.command("POST", "/actions", {
        actions: [
          {
            type: "pointer",
            id: "mouse",
            parameters: { pointerType: "mouse" },
            actions: [
              { type: "pointerMove", x: from.x, y: from.y, duration: 0 },
              { type: "pointerDown", button: 0 },
              { type: "pointerMove", x: to.x, y: to.y, duration: 200 },
              { type: "pointerUp", button: 0 },
            ],
          },
        ],
      });
      await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .annotation[data-kind="highlight"]') !== null`);
      await screenshot(session, "highlight-drawn");
      await keys(session, ["s"], ["\uE009"]);
      await waitForFile(target, { session });
    } finally {
      await session.close();
    }
    // poppler draws the highlight: yellow pixels (high red and green, low blue) in the dragged band.
    const ppm = execFileSync("pdftoppm", ["-f", "1", "-l", "1", "-r", "30", target]);
    const header = ppm.toString("latin1", 0, 20).split(/\s+/);
    const [w, h] = [Number(header[1]), Number(header[2])];
    const start = ppm.length - w * h * 3;
    let yellow = 0;
    for (let i = start; i < ppm.length; i += 3) if (ppm[i] > 200 && ppm[i + 1] > 180 && ppm[i + 2] < 170) yellow += 1;
    assert.ok(yellow > 20, `yellow pixels in the saved page: ${yellow}`);
  });
});
