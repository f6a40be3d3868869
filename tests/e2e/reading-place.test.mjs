// Where the reader is, in the real window, through the mouse and keys: the
// page typed into the page field is the page shown; a visit to the pages
// mode, a page opened from the grid, a search hit stepped to and a search
// run again each leave the reader on the page they should; the context
// menu's "Найти это в документе" puts its words into an open search panel.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { doubleClick } from "./pageActions.mjs";
import { showTab } from "./windowFit.mjs";
import { CTRL, Desktop, ENTER, ESCAPE, FIXTURES, inSession, keys, quietMoment, screenshot } from "./harness.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const F3 = "\uE033";

let desktop;
let driver;
/** 100 pages: the 4-page fixture 25 times. */
let MANY;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
  MANY = join(desktop.home, "many.pdf");
  execFileSync("qpdf", [
    "--empty",
    "--pages",
    ...Array(25).fill(FOUR),
    "--",
    MANY,
  ]);
});
after(async () => {
  await desktop?.stop();
});

/** The centre of the first element `selector` matches (scrolled into view), in window pixels. */
async function centreOf(session, selector, text = null) {
  const point = await session.waitFor(
    `const all = [...document.querySelectorAll(${JSON.stringify(selector)})];
     const el = all.find((e) => ${JSON.stringify(text)} === null || e.textContent.trim() === ${JSON.stringify(text)});
     if (!el) return null;
     el.scrollIntoView({ block: "nearest", inline: "nearest" });
     const r = el.getBoundingClientRect();
     return r.width > 0 ? { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) } : null;`,
    { what: `${selector} ${text ?? ""} on the screen` },
  );
  return point;
}

/** A real click (or double click) of the mouse at the element's centre. */
async function click(
  session,
  selector,
  { text = null, times = 1, button = 0 } = {},
) {
  const { x, y } = await centreOf(session, selector, text);
  const presses = Array.from({ length: times }, () => [
    { type: "pointerDown", button },
    { type: "pointerUp", button },
  ]).flat();
  await session.command("POST", "/actions", {
    actions: [
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [{ type: "pointerMove", x, y, duration: 0 }, ...presses],
      },
    ],
  });
  await session.painted();
}

/** A real double click at the element's centre. */
async function doubleClickOn(session, selector) {
  const centre = await session.execute(
    `const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
     return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
  );
  await doubleClick(session, centre);
}

const pageField = (session) =>
  session.execute(
    `return document.querySelector(".page-input")?.value ?? null`,
  );

/** The page the view shows: the first whose bottom lies below the probe line (as the view reads it). */
const SHOWN_PAGE = `
  const view = document.querySelector(".page-scroll");
  if (!view) return null;
  const top = view.getBoundingClientRect().top;
  const probe = top + Math.min(200, view.clientHeight / 3);
  const cells = [...view.querySelectorAll(".page-cell")].sort((a, b) => Number(a.dataset.page) - Number(b.dataset.page));
  const cell = cells.find((c) => c.getBoundingClientRect().bottom + 12 > probe);
  return cell ? Number(cell.dataset.page) : null;`;

/** Waits until the view shows `page` and the page field says so. */
async function waitShown(session, page) {
  await session.waitFor(
    `const shown = (() => { ${SHOWN_PAGE} })();
     return shown === ${page} && document.querySelector(".page-input")?.value === "${page}";`,
    { what: `page ${page} shown and named in the page field` },
  );
}

async function openMany(session) {
  await session.waitFor(
    `return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`,
    {
      what: "the first page drawn",
    },
  );
  await session.waitFor(
    `return document.querySelector(".page-total")?.textContent.includes("100")`,
  );
}

/** Types a page number into the page field the way a person does: a click, the digits, Enter. */
async function typePage(session, page) {
  await click(session, ".page-input");
  await keys(session, [...String(page), ENTER]);
}

const mode = (session, label) =>
  click(session, ".modes button", { text: label });

describe("the page field", () => {
  it("goes to the page typed: the click selects the old number, so the digits replace it", async () => {
    await inSession(
      driver,
      [MANY],
      async (session) => {
        await openMany(session);
        await typePage(session, 5);
        await waitShown(session, 5);
        await typePage(session, 60);
        await waitShown(session, 60);
        await typePage(session, 23);
        await waitShown(session, 23);
      },
      "page-field-failure",
    );
  });
});

/** Starts keeping the page's picture requests: [page index, width] each (window.__pictures). */
const KEEP_PICTURE_REQUESTS = `
  window.__pictures = [];
  const plain = window.fetch;
  window.fetch = (url, init) => {
    if (/render_page/.test(String(url))) {
      try { const body = JSON.parse(init.body); window.__pictures.push([body.index, body.width]); } catch {}
    }
    return plain(url, init);
  };
  document.querySelector(".page-scroll").focus();
  return 1;`;

/** Page `page`'s base canvas: its pixel width, the width its box asks for, and its inked pixels. */
const BASE_CANVAS = `
  const cell = document.querySelector('.page-cell[data-page="' + arguments[0] + '"]');
  const canvas = cell.querySelector(".page-base");
  const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  let ink = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] < 160 && data[i + 3] > 0) ink += 1;
  const box = cell.querySelector(".page-paper").clientWidth;
  return { width: canvas.width, wanted: Math.round(box * devicePixelRatio), ink };`;

describe("the keys that go to a page", () => {
  it("End and Home show the last and the first page, each drawn from one picture of the size it is shown at", async () => {
    await inSession(
      driver,
      [MANY],
      async (session) => {
        await openMany(session);
        await session.execute(KEEP_PICTURE_REQUESTS);
        let from = 1;
        for (const [key, page] of [
          ["\uE010", 100],
          ["\uE011", 1],
        ]) {
          await session.execute(`window.__pictures = []; document.querySelector(".page-scroll").focus(); return 1;`);
          await keys(session, [key]);
          await waitShown(session, page);
          await session.waitFor(
            `return !!document.querySelector('.page-cell[data-page="${page}"] .page-paper:not(.busy)')`,
            { what: `page ${page} drawn` },
          );
          const canvas = await session.execute(BASE_CANVAS, page);
          assert.equal(canvas.width, canvas.wanted, `page ${page} drawn at its shown size`);
          assert.ok(canvas.ink > 500, `page ${page} has ink: ${JSON.stringify(canvas)}`);
          const asked = await session.execute(`return window.__pictures`);
          // The page gone to is asked for once at its size (the first page, kept
          // from before, maybe not at all), and the pages passed over not at all.
          const own = asked.filter(([index, width]) => index === page - 1 && width === canvas.width);
          assert.ok(page === 1 ? own.length <= 1 : own.length === 1, `requests: ${JSON.stringify(asked)}`);
          // Pages near the one left may still be asked for as the view settles there.
          const [low, high] = [Math.min(from, page) - 1 + 3, Math.max(from, page) - 1 - 3];
          const passedOver = asked.filter(([index, width]) => width === canvas.width && index > low && index < high);
          assert.deepEqual(passedOver, [], `requests: ${JSON.stringify(asked)}`);
          from = page;
        }
        await screenshot(session, "reading-place-home-after-end");
      },
      "end-home-failure",
    );
  });
});

describe("a change of zoom and a scroll", () => {
  it("keeps the page the reader scrolled to when the zoom changes before that scroll's event comes", async () => {
    await inSession(
      driver,
      [MANY],
      async (session) => {
        await openMany(session);
        const scrollTo = (fraction) => `const v = document.querySelector(".page-scroll"); v.scrollTop = v.scrollHeight * ${fraction};`;
        // Where 40 % of the document is, read from a scroll left to settle.
        await session.execute(`${scrollTo(0.4)} return 1;`);
        const page = await session.waitFor(
          `const p = document.querySelector(".page-input")?.value; return p && p !== "1" ? Number(p) : null;`,
          { what: "the page at 40 %" },
        );
        await session.execute(`${scrollTo(0)} return 1;`);
        await waitShown(session, 1);
        // The same scroll, and the zoom changed in the same task: the scroll's
        // event comes only with the next frame, after the view has taken the zoom.
        await session.execute(`${scrollTo(0.4)} document.querySelector('.statusbar button[aria-label="Крупнее"]').click(); return 1;`);
        await waitShown(session, page);
        // and it stays there
        await quietMoment();
        assert.equal(await session.execute(`return document.querySelector(".page-input").value`), String(page));
        await screenshot(session, "reading-place-zoom-after-scroll");
      },
      "zoom-after-scroll-failure",
    );
  });
});

describe("the pages mode and back", () => {
  it("keeps the page the reader was on", async () => {
    await inSession(
      driver,
      [MANY],
      async (session) => {
        await openMany(session);
        await typePage(session, 59);
        await waitShown(session, 59);
        const offset = await session.execute(
          `return document.querySelector(".page-scroll").scrollTop`,
        );
        await mode(session, "Страницы");
        await session.waitFor(
          `return document.querySelector(".page-grid .cell") !== null`,
        );
        await mode(session, "Просмотр");
        await waitShown(session, 59);
        const back = await session.execute(
          `return document.querySelector(".page-scroll").scrollTop`,
        );
        assert.ok(
          Math.abs(back - offset) <= 2,
          `the offset comes back: ${offset} -> ${back}`,
        );
        await screenshot(session, "reading-place-back-from-pages");
      },
      "pages-round-trip-failure",
    );
  });

  it("a double click on a cell, or Enter on a selected cell, opens that page", async () => {
    await inSession(
      driver,
      [MANY],
      async (session) => {
        await openMany(session);
        await mode(session, "Страницы");
        await doubleClickOn(
          session,
          '.page-grid .cell[data-position="6"] .cell-label',
        );
        await session.waitFor(
          `return document.querySelector(".modes button.active")?.textContent.includes("Просмотр")`,
        );
        await waitShown(session, 7);
        await mode(session, "Страницы");
        await click(
          session,
          '.page-grid .cell[data-position="10"] .cell-label',
        );
        await session.waitFor(
          `return document.querySelector('.cell[data-position="10"]').classList.contains("selected")`,
        );
        await keys(session, [ENTER]);
        await waitShown(session, 11);
      },
      "grid-open-failure",
    );
  });

  it("search and notes opened in the pages mode open over the pages, on the page the reader was on", async () => {
    await inSession(
      driver,
      [MANY],
      async (session) => {
        await openMany(session);
        await typePage(session, 23);
        await waitShown(session, 23);
        for (const [open, panel] of [
          [() => keys(session, ["f"], [CTRL]), ".search-panel"],
          [() => click(session, 'header.head button[title^="Примечания"]'), ".comments-panel"],
        ]) {
          await mode(session, "Страницы");
          await session.waitFor(`return document.querySelector(".page-grid .cell") !== null`);
          await open();
          await session.waitFor(
            `const panel = document.querySelector(${JSON.stringify(panel)});
             return panel !== null && panel.getBoundingClientRect().width > 0
               && document.querySelector(".modes button.active")?.textContent.includes("Просмотр");`,
          );
          await waitShown(session, 23);
        }
        await screenshot(session, "reading-place-notes-from-pages");
      },
      "panels-from-pages-failure",
    );
  });
});

describe("tabs and the current page", () => {
  const view = `document.querySelector(".tab-panel:nth-child(1) .page-scroll")`;
  /** The offset of the middle of `page` in the first tab's view. */
  const middleOf = (session, page) =>
    session.execute(
      `const scroller = ${view};
       const cell = scroller.querySelector('.page-cell[data-page="${page}"]').getBoundingClientRect();
       return Math.round(cell.top - scroller.getBoundingClientRect().top + scroller.scrollTop + cell.height / 2 - 100);`,
    );
  const offset = (session) => session.execute(`return ${view}.scrollTop`);

  it("a tab put away and shown again keeps the reader's offset, also when put away in the frame the view moved", async () => {
    await inSession(
      driver,
      [MANY, FOUR],
      async (session) => {
        await session.waitFor(
          `return !!document.querySelector(".drop-choice-overlay")`,
        );
        await session.clickWhenReady(
          `document.querySelector(".drop-choice-actions button:not(.primary)")`,
        );
        await session.waitFor(
          `return document.querySelectorAll(".tabs-bar .tab").length === 2`,
        );
        await showTab(session, 1);
        await openMany(session);

        // Scrolled to the middle of page 40, shown again after the other tab.
        await typePage(session, 40);
        await waitShown(session, 40);
        const middle40 = await middleOf(session, 40);
        await session.execute(`${view}.scrollTop = ${middle40}; return 1;`);
        await session.waitFor(`return ${view}.scrollTop === ${middle40}`);
        await session.painted();
        await showTab(session, 2);
        await showTab(session, 1);
        await waitShown(session, 40);
        assert.ok(
          Math.abs((await offset(session)) - middle40) <= 2,
          `the middle of page 40 is kept: ${middle40} -> ${await offset(session)}`,
        );

        // Put away in the same task as the view is scrolled: the scroll event
        // comes while the view is hidden.
        await typePage(session, 60);
        await waitShown(session, 60);
        const middle60 = await middleOf(session, 60);
        await session.execute(
          `${view}.scrollTop = ${middle60};
           document.querySelector(".tabs-bar .tab:nth-child(2)").dispatchEvent(
             new MouseEvent("mousedown", { bubbles: true, button: 0 }));
           return 1;`,
        );
        await session.waitFor(
          `return document.querySelector(".tabs-bar .tab:nth-child(2)").classList.contains("current")`,
        );
        await session.painted();
        await showTab(session, 1);
        await waitShown(session, 60);
        assert.ok(
          Math.abs((await offset(session)) - middle60) <= 2,
          `the middle of page 60 is kept: ${middle60} -> ${await offset(session)}`,
        );
        await screenshot(session, "reading-place-tab-back");
      },
      "tab-round-trip-failure",
    );
  });
});

describe("search and the current page", () => {
  /** Opens the panel with Ctrl+F and searches the word; answers the number of hits. */
  async function search(session, word) {
    await keys(session, ["f"], [CTRL]);
    await session.waitFor(
      `return document.activeElement?.closest(".search-panel") != null`,
    );
    await keys(session, [...word]);
    const count = await session.waitFor(
      `const m = /^1 \\/ (\\d+)/.exec(document.querySelector(".search-count")?.textContent ?? ""); return m && Number(m[1]);`,
      { what: "the first hit picked" },
    );
    return count;
  }
  const activeHitPage = (session) =>
    session.execute(
      `return Number(document.querySelector(".search-hit.active .search-page")?.textContent.replace(/\\D+/g, ""))`,
    );

  it("F3 makes the hit's page current, so ] turns that page and the view stays on it", async () => {
    await inSession(
      driver,
      [MANY],
      async (session) => {
        await openMany(session);
        // Six or seven hits a page: F3 steps from page 1 to a later page.
        const count = await search(session, "Huardest");
        assert.ok(count > 100, `many hits: ${count}`);
        await waitShown(session, await activeHitPage(session));
        for (let i = 0; i < 40; i++) await keys(session, [F3]);
        await session.waitFor(
          `return /^41 \\//.test(document.querySelector(".search-count").textContent)`,
        );
        const page = await activeHitPage(session);
        assert.ok(page >= 2, `a later page: ${page}`);
        await waitShown(session, page);
        // The panel drawn again after the pages mode shows the active hit's
        // row in its list, far down as it is.
        await mode(session, "Страницы");
        await session.waitFor(`return document.querySelector(".search-panel") === null`);
        await mode(session, "Просмотр");
        await session.waitFor(
          `const list = document.querySelector(".search-list")?.getBoundingClientRect();
           const row = document.querySelector(".search-hit.active")?.getBoundingClientRect();
           return list && row && list.height > 0 && document.querySelector(".search-list").scrollTop > 0 &&
             row.top >= list.top - 1 && row.bottom <= list.bottom + 1;`,
          { what: "the active hit's row in the list's view" },
        );
        await waitShown(session, page);
        await keys(session, [F3]);
        await session.waitFor(`return /^42 \\//.test(document.querySelector(".search-count").textContent)`);
        const next = await activeHitPage(session);
        await waitShown(session, next);
        await keys(session, [ESCAPE]);
        await session.waitFor(
          `return document.querySelector(".search-panel") === null`,
        );
        await keys(session, ["]"]);
        await session.waitFor(
          `return document.querySelector('.page-cell[data-page="${next}"] .page-turn')?.style.transform === "rotate(90deg)"`,
          { what: `page ${next} turned` },
        );
        await waitShown(session, next);
        const first = await session.execute(
          `return document.querySelector('.page-cell[data-page="1"] .page-turn')?.style.transform ?? "not mounted"`,
        );
        assert.ok(
          first === "" || first === "not mounted",
          `page 1 is not turned: ${first}`,
        );
      },
      "search-step-failure",
    );
  });

  it("a search run again (a page turned, the pages mode left) leaves the reader where they are", async () => {
    await inSession(
      driver,
      [MANY],
      async (session) => {
        await openMany(session);
        await search(session, "information");
        await typePage(session, 60);
        await waitShown(session, 60);
        // Turning the page changes the plan: the search runs again.
        await keys(session, ["]"]);
        await session.waitFor(
          `return document.querySelector('.page-cell[data-page="60"] .page-turn')?.style.transform === "rotate(90deg)"`,
        );
        await session.waitFor(
          `return /\\d+ \\/ \\d+|^\\d+$/.test(document.querySelector(".search-count").textContent)`,
        );
        await quietMoment();
        await waitShown(session, 60);
        await mode(session, "Страницы");
        await session.waitFor(
          `return document.querySelector(".page-grid .cell") !== null`,
        );
        await mode(session, "Просмотр");
        await waitShown(session, 60);
        await quietMoment();
        await waitShown(session, 60);
      },
      "search-rerun-failure",
    );
  });

  it("Найти это в документе with the panel open puts the selected words into its field", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        await session.waitFor(
          `return document.querySelector('.page-cell[data-page="1"] .text-layer span') !== null`,
        );
        await search(session, "information");
        // Select a few words of page 1 with the mouse.
        const span = await session.execute(
          `const spans = [...document.querySelectorAll('.page-cell[data-page="1"] .text-layer span')];
           const s = spans.find((e) => e.textContent.trim().length > 12);
           s.scrollIntoView({ block: "center" });
           const r = s.getBoundingClientRect();
           return { left: Math.round(r.left) + 1, right: Math.round(r.right) - 1, y: Math.round(r.top + r.height / 2) };`,
        );
        await session.command("POST", "/actions", {
          actions: [
            {
              type: "pointer",
              id: "mouse",
              parameters: { pointerType: "mouse" },
              actions: [
                { type: "pointerMove", x: span.left, y: span.y, duration: 0 },
                { type: "pointerDown", button: 0 },
                {
                  type: "pointerMove",
                  x: span.right,
                  y: span.y,
                  duration: 200,
                },
                { type: "pointerUp", button: 0 },
                { type: "pointerDown", button: 2 },
                { type: "pointerUp", button: 2 },
              ],
            },
          ],
        });
        const selected = (
          await session.execute(`return getSelection().toString()`)
        ).trim();
        assert.ok(selected.length > 3, `words selected: ${selected}`);
        await click(session, ".context-menu button", {
          text: "Найти это в документе",
        });
        await session.waitFor(
          `return document.querySelector(".search-panel input[type=search]")?.value === ${JSON.stringify(selected.slice(0, 80))}`,
          { what: "the selected words in the search field" },
        );
        await screenshot(session, "reading-place-find-selection");
      },
      "find-selection-failure",
    );
  });
});
