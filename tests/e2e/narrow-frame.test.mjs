// End-to-end tests of the frame at the window's smallest size and on
// switching tabs, in the real application, in both languages and at both
// sizes: the status bar's counts never drawn over its page navigation; the
// side column's menu tags no present outline "empty", is worked by arrow
// keys, and the outline shows its long titles whole; the page grid is not
// framed after a mouse press, only for the keys; and closing a tab shows the
// next tab's tools as they fit, never all folded behind "Ещё ▾".
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, DOWN, ENTER, ESCAPE, FIXTURES, inSession, keys, RIGHT, screenshot } from "./harness.mjs";
import {
  box,
  click,
  LANGS,
  pageDrawn,
  resize,
  SIZES,
  switchLanguage,
} from "./windowFit.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const OUTLINED = join(FIXTURES, "pdflatex-long-outline.pdf");
const TITLES = [
  "Topological properties of compact metric spaces and their continuous images",
  "Topological invariants under homeomorphisms of the closed unit interval",
  "Measure theory on locally compact Hausdorff spaces with countable bases",
  "Riesz representation of positive linear functionals on continuous functions",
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

/** Every language at every size, in this session, with a screenshot named after `name` at each. */
async function eachWay(session, name, check) {
  for (const lang of LANGS) {
    if (lang === "en") await switchLanguage(session, "en");
    for (const [width, height] of SIZES) {
      await resize(session, width, height);
      await check(lang, width, height);
      await screenshot(session, `${name}-${lang}-${width}x${height}`);
    }
  }
}

const apart = (a, b) => a.right <= b.left + 0.5 || b.right <= a.left + 0.5;

describe("the status bar", () => {
  it("keeps its counts, its page navigation and what it says apart, each whole or cut with a tooltip", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        await pageDrawn(session);
        await session.clickWhenReady(
          `document.querySelectorAll(".modes button")[1]`,
        );
        const tool = (label) =>
          `[...document.querySelectorAll(".toolbar button")].find((b) => (b.title ?? "").startsWith(${JSON.stringify(label)} + " —"))`;
        const drag = (from, to) =>
          session.command("POST", "/actions", {
            actions: [
              {
                type: "pointer",
                id: "mouse",
                parameters: { pointerType: "mouse" },
                actions: [
                  { type: "pointerMove", x: from.x, y: from.y, duration: 0 },
                  { type: "pointerDown", button: 0 },
                  ...Array.from({ length: 10 }, (_, i) => ({
                    type: "pointerMove",
                    x: Math.round(from.x + ((to.x - from.x) * (i + 1)) / 10),
                    y: Math.round(from.y + ((to.y - from.y) * (i + 1)) / 10),
                    duration: 20,
                  })),
                  { type: "pointerUp", button: 0 },
                ],
              },
            ],
          });
        // A drawing and two covers: the counts grow long.
        await session.waitFor(`return ${tool("Рисовать")} != null`);
        await session.clickWhenReady(`${tool("Рисовать")}`);
        await session.waitFor(`return document.querySelector(".tool-settings") !== null`);
        await session.painted();
        const paper = await box(session, '.page-cell[data-page="1"] .page-paper');
        const x = (f) => Math.round(paper.left + paper.width * f);
        const y = (f) => Math.round(paper.top + Math.min(paper.height, 800 - paper.top) * f);
        await drag({ x: x(0.2), y: y(0.7) }, { x: x(0.6), y: y(0.8) });
        await session.waitFor(
          `return document.querySelector('.page-cell[data-page="1"] .ink-stroke:not(.active)') !== null`,
        );
        await session.clickWhenReady(`${tool("Замазка")}`);
        await drag({ x: x(0.1), y: y(0.1) }, { x: x(0.5), y: y(0.2) });
        await drag({ x: x(0.1), y: y(0.3) }, { x: x(0.5), y: y(0.4) });
        await session.waitFor(
          `return document.querySelectorAll('.page-cell[data-page="1"] .markup[data-kind="cover"]').length === 2`,
        );
        await session.waitFor(
          `return /не сохранено/.test(document.querySelector(".statusbar .counts").textContent)`,
        );
        await eachWay(session, "narrow-status", async (lang, width) => {
          const said = await box(session, ".statusbar .status-said");
          const nav = await box(session, ".statusbar .status-nav");
          const counts = await box(session, ".statusbar .counts");
          assert.ok(
            apart(counts, nav) && apart(said, nav),
            `apart at ${width}, ${lang}: ${JSON.stringify({ said, nav, counts })}`,
          );
          assert.ok(
            counts.right <= width,
            `the counts end inside the window at ${width}`,
          );
          // The whole counts are its tooltip, even where the bar cuts them.
          const { text, title } = await session.execute(
            `const c = document.querySelector(".statusbar .counts"); return { text: c.textContent, title: c.title };`,
          );
          assert.equal(title, text);
          assert.match(
            text,
            lang === "en"
              ? /redactions: 2 · not saved/
              : /замазок 2 · не сохранено/,
          );
        });
      },
      "narrow-status-failure",
    );
  });
});

describe("the side column", () => {
  it("tags no present outline empty, is worked by keys, and shows long titles whole", async () => {
    await inSession(
      driver,
      [OUTLINED],
      async (session) => {
        // Opened as soon as the column is there: the outline may not be answered yet.
        await session.waitFor(
          `return document.querySelector(".sidebar-head-button") !== null`,
        );
        await click(session, ".sidebar-head-button");
        await session.waitFor(
          `return document.querySelector(".sidebar-menu") !== null`,
        );
        const outlineItem = `document.querySelectorAll(".sidebar-menu [role=menuitemradio]")[1]`;
        assert.equal(
          await session.execute(`return ${outlineItem}.querySelector(".tag")`),
          null,
          "no 'пусто' on a present outline",
        );
        // The keys: the checked mode has the focus; down to the outline, Enter chooses it, the focus is back on the control.
        assert.equal(
          await session.execute(
            `return document.activeElement.getAttribute("aria-checked")`,
          ),
          "true",
        );
        await keys(session, [DOWN]);
        assert.equal(
          await session.execute(
            `return document.activeElement === ${outlineItem}`,
          ),
          true,
        );
        await keys(session, [ENTER]);
        await session.waitFor(
          `return document.querySelectorAll(".outline-entry").length === 4`,
        );
        assert.equal(
          await session.execute(
            `return document.activeElement.classList.contains("sidebar-head-button")`,
          ),
          true,
        );
        await keys(session, [ENTER]);
        await session.waitFor(
          `return document.querySelector(".sidebar-menu") !== null`,
        );
        assert.equal(
          await session.execute(`return ${outlineItem}.querySelector(".tag")`),
          null,
        );
        await keys(session, [ESCAPE]);
        await session.waitFor(
          `return document.querySelector(".sidebar-menu") === null`,
        );
        assert.equal(
          await session.execute(
            `return document.activeElement.classList.contains("sidebar-head-button")`,
          ),
          true,
        );
        await eachWay(session, "narrow-outline", async (lang, width) => {
          const titles = await session.execute(
            `return [...document.querySelectorAll(".outline-title")].map((t) => ({ text: t.textContent, cut: t.scrollWidth > t.clientWidth + 1, right: t.getBoundingClientRect().right, column: t.closest(".sidebar").getBoundingClientRect().right }));`,
          );
          assert.deepEqual(
            titles.map((t) => t.text),
            TITLES,
          );
          for (const t of titles)
            assert.ok(
              !t.cut && t.right <= t.column + 0.5,
              `read whole at ${width}, ${lang}: ${JSON.stringify(t)}`,
            );
        });
      },
      "narrow-outline-failure",
    );
  });
});

describe("the page grid", () => {
  it("is framed for the keys, not after a mouse press", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        await pageDrawn(session);
        await session.clickWhenReady(
          `document.querySelectorAll(".modes button")[3]`,
        );
        await session.waitFor(
          `return document.querySelectorAll(".page-grid .cell").length === 4`,
        );
        const outline = `return getComputedStyle(document.querySelector(".page-grid")).outlineStyle`;
        await eachWay(session, "narrow-grid", async (lang, width) => {
          await click(
            session,
            '.page-grid .cell[data-position="1"] .cell-paper, .page-grid [data-position="1"]',
          );
          await session.waitFor(
            `return document.activeElement?.classList.contains("page-grid")`,
          );
          assert.equal(
            await session.execute(outline),
            "none",
            `no frame after a press at ${width}, ${lang}`,
          );
          await screenshot(
            session,
            `narrow-grid-pressed-${lang}-${width}x${width === 720 ? 520 : 860}`,
          );
          await keys(session, [RIGHT]);
          assert.notEqual(
            await session.execute(outline),
            "none",
            `framed for the keys at ${width}, ${lang}`,
          );
        });
      },
      "narrow-grid-failure",
    );
  });
});

describe("closing a tab", () => {
  it("shows the next tab's tools as they fit from its first frame", async () => {
    await inSession(
      driver,
      [FOUR, OUTLINED, FOUR],
      async (session) => {
        // Each file in a tab of its own.
        const apartButton = `[...document.querySelectorAll("button")].find((b) => /по отдельности|each on its own/.test(b.textContent))`;
        await session.waitFor(`return ${apartButton} != null`);
        await session.clickWhenReady(`${apartButton}`);
        await session.waitFor(
          `return document.querySelectorAll(".tabs-bar .tab").length === 3`,
        );
        await pageDrawn(session);
        let tabs = 3;
        for (const [width, height] of SIZES) {
          await resize(session, width, height);
          // Every frame from the press on: how many tools the shown tab's rows hold.
          await session.execute(`window.__tools = []; const sample = () => {
              const panel = document.querySelector(".tab-panel:not([hidden])");
              const rows = panel ? [...panel.querySelectorAll(".head-files, .tools")] : [];
              window.__tools.push(rows.reduce((n, row) => n + row.querySelectorAll(":scope > .row-slot.tool").length, 0));
              if (window.__tools.length < 40) requestAnimationFrame(sample);
            };
            document.querySelector(".tabs-bar .tab.current .tab-close").addEventListener("pointerdown", () => requestAnimationFrame(sample), { once: true });
            return 1;`);
          await click(session, ".tabs-bar .tab.current .tab-close");
          tabs -= 1;
          await session.waitFor(
            `return window.__tools.length === 40 && document.querySelectorAll(".tabs-bar .tab").length === ${tabs}`,
          );
          const seen = await session.execute(`return window.__tools`);
          await screenshot(session, `narrow-tab-closed-${width}x${height}`);
          assert.ok(
            seen.every((n) => n > 0),
            `the tools stayed in the row at ${width}: ${seen.join(",")}`,
          );
        }
      },
      "narrow-tab-failure",
    );
  });
});
