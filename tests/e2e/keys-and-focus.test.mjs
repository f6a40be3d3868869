// The keyboard in the real window, at the window's default size and at the
// smallest it allows, in Russian and in English: the focus never falls to
// the page's body when what held it goes (the search panel closed by
// Escape, Pages or Markup mode left by "Готово", the system's open dialog
// dismissed); the thumbnail column is one Tab stop moved in by the arrows;
// "Загрузить подпись" is a control Tab reaches; one Escape closes the crop
// dialog. Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, DOWN, Desktop, ESCAPE, FIXTURES, SHIFT, TAB, inSession, keys, pointer, revealTool, screenshot, waitFor } from "./harness.mjs";
import { click, pageDrawn, pressAt, resize, showTab, SIZES, switchLanguage, word } from "./windowFit.mjs";
import { middleOf, objectLayer, pointAtObject, pointerMove, wordBox } from "./editMode.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const LINES = join(FIXTURES, "libreoffice-lines.pdf");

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
/** What has the focus: its tag, its class, its command and its text (short). */
const focused = (session) =>
  session.execute(`const e = document.activeElement;
    return e ? { tag: e.tagName, className: String(e.className), command: e.dataset?.command ?? null,
                 text: (e.getAttribute("aria-label") || e.textContent || "").trim().slice(0, 40) } : null;`);
const focusIsOn = (session, test, what) =>
  session.waitFor(`const e = document.activeElement; return !!e && e !== document.body && (${test});`, { what });

/** Whether the page view shown is framed as holding the focus. */
const framed = `(() => { const c = getComputedStyle(${shown}.querySelector(".stage-view"), "::after").content; return c !== "none" && c !== "normal" && c !== ""; })()`;

/** Each window size and language in turn, in one session. */
async function eachFit(session, body) {
  for (const [width, height] of SIZES) {
    await resize(session, width, height);
    for (const lang of ["ru", "en"]) {
      await switchLanguage(session, lang);
      await body(lang, `${width}x${height}-${lang}`);
    }
  }
}

async function toMode(session, index) {
  await session.clickWhenReady(`${shown}.querySelectorAll(".modes button")[${index}]`);
  await session.waitFor(`return ${shown}.querySelectorAll(".modes button")[${index}].classList.contains("active")`);
  await session.painted();
}

describe("the focus stays on a control", () => {
  it("Escape on the search panel gives the focus to the search button; leaving Pages or Markup mode to the page view", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        await pageDrawn(session);
        await eachFit(session, async (lang, name) => {
          // Search: Ctrl+F puts the focus in its field, Escape closes it.
          await keys(session, ["f"], [CTRL]);
          await focusIsOn(session, `e.closest(".search-wrap") !== null`, "the search field to have the focus");
          await keys(session, ["x", ESCAPE]);
          await session.waitFor(`return ${shown}.querySelector(".search-wrap") === null`);
          await focusIsOn(session, `e.dataset.command === "searchPanel"`, `${name}: the search button to take the focus back`);
          // The keys work on: F1 opens the keys dialog, Escape closes it.
          await keys(session, ["\uE031"]);
          await session.waitFor(`return document.querySelector(".settings-overlay") !== null`);
          await keys(session, [ESCAPE]);
          await session.waitFor(`return document.querySelector(".settings-overlay") === null`);

          // Pages mode and Markup mode, each left by its "Готово" button, pressed with the mouse.
          for (const mode of [3, 1]) {
            await toMode(session, mode);
            await click(session, `.tab-panel:not([hidden]) .toolbar button.done`);
            await session.waitFor(`return ${shown}.querySelectorAll(".modes button")[0].classList.contains("active")`);
            await focusIsOn(session, `e.classList.contains("page-scroll")`, `${name}: the page view to take the focus after mode ${mode}`);
          }
          // The page keys work from there: End goes to the last page, Home back to the first.
          await keys(session, ["\uE010"]); // End
          await session.waitFor(`return ${shown}.querySelector(".page-input")?.value === "4"`);
          await keys(session, ["\uE011"]); // Home
          await session.waitFor(`return ${shown}.querySelector(".page-input")?.value === "1"`);
          await screenshot(session, `focus-after-modes-${name}`);
          assert.deepEqual(await session.execute("return window.__errors"), [], lang);
        });
      },
      "focus-after-modes-failed",
    );
  });

  it("the system's open dialog, titled in the interface's language, gives the focus back to \"Открыть\"", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        await pageDrawn(session);
        await eachFit(session, async (lang, name) => {
          await click(session, `.tab-panel:not([hidden]) .head-files button[data-command="open"]`);
          const title = word(lang, "Открыть", "Open");
          // The dialog is found by its title: Russian or English as the interface is.
          await waitFor(() => desktop.closeWindow(title), { what: `the open dialog titled "${title}"`, session });
          await focusIsOn(session, `e.dataset.command === "open"`, `${name}: "Открыть" to take the focus back`);
          assert.equal(desktop.closeWindow(word(lang, "Open", "Открыть")), false, "no dialog in the other language");
          await screenshot(session, `focus-after-open-dialog-${name}`);
        });
      },
      "focus-after-open-dialog-failed",
    );
  });
});

describe("the focus after a tab is pressed", () => {
  it("goes to the page view of the tab shown, whose page keys then work", async () => {
    await inSession(
      driver,
      [FOUR, join(FIXTURES, "chromium-letter-spaced.pdf")],
      async (session) => {
        await session.waitFor(`return !!document.querySelector(".drop-choice-overlay")`);
        await session.clickWhenReady(`document.querySelector(".drop-choice-actions button:not(.primary)")`);
        await session.waitFor(`return document.querySelectorAll(".tabs-bar .tab").length === 2`);
        await eachFit(session, async (lang, name) => {
          for (const n of [2, 1]) {
            await showTab(session, n);
            await pageDrawn(session);
            await focusIsOn(
              session,
              `e.classList.contains("page-scroll") && e.closest(".tab-panel") === ${shown}`,
              `${name}: the page view of tab ${n} to take the focus`,
            );
            // Given by a press, the focus is not framed.
            assert.equal(await session.execute(`return ${framed}`), false, `${name}: no frame after the press on tab ${n}`);
          }
          // The page keys reach the four-page document shown, and frame the view that has them.
          await keys(session, ["\uE010"]); // End
          await session.waitFor(`return ${shown}.querySelector(".page-input")?.value === "4"`);
          await keys(session, ["\uE011"]); // Home
          await session.waitFor(`return ${shown}.querySelector(".page-input")?.value === "1"`);
          await session.waitFor(`return ${framed}`, { what: `${name}: the view framed once the keys are used` });
          await screenshot(session, `focus-after-tab-${name}`);
        });
      },
      "focus-after-tab-failed",
    );
  });
});

describe("the focus after a popup or a panel's button", () => {
  it("\"Добавить\" in the text popup leaves the focus on the page view", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        await pageDrawn(session);
        await eachFit(session, async (lang, name) => {
          // A text box typed on page 1 and added with the mouse.
          await toMode(session, 1);
          const tool = `[...${shown}.querySelectorAll(".toolbar button")].find((b) => b.dataset.command === "tool.text")`;
          await revealTool(session, `return ${tool};`);
          await session.clickWhenReady(tool);
          const paper = await session.execute(`const r = ${shown}.querySelector('.page-cell[data-page="1"] .page-paper').getBoundingClientRect();
            return { x: r.left + r.width / 2, y: r.top + 60 };`);
          await pressAt(session, paper.x, paper.y);
          await focusIsOn(session, `e.closest(".text-overlay") !== null`, `${name}: the popup's field to take the focus`);
          await keys(session, [..."ok"]);
          await click(session, ".text-overlay button[type=submit]");
          await session.waitFor(`return document.querySelector(".text-overlay") === null`);
          await focusIsOn(session, `e.classList.contains("page-scroll")`, `${name}: the page view to take the focus after "Добавить"`);
          await screenshot(session, `focus-after-add-${name}`);
          await keys(session, ["z"], [CTRL]);
          await keys(session, [ESCAPE]);
          await toMode(session, 0);
        });
      },
      "focus-after-popup-failed",
    );
  });

  it("\"Применить текст\" in the inspector leaves the focus on the page view or the inspector", async () => {
    // A LibreOffice line, whose font has a space: its text can be changed.
    await inSession(
      driver,
      [LINES],
      async (session) => {
        await pageDrawn(session);
        await eachFit(session, async (lang, name) => {
          // A line of page 1 picked in edit mode, its text changed in the inspector and applied with the mouse.
          await toMode(session, 2);
          await session.waitFor(`return ${shown}.querySelector(".page-cell .object-overlay") !== null`);
          const layer = await objectLayer(session, 595.304);
          const point = middleOf(layer, wordBox(LINES, "Keep"));
          await pointAtObject(session, point);
          await pointer(session, [pointerMove(point.x, point.y), { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]);
          await session.waitFor(`return (${shown}.querySelector(".object-panel textarea")?.value ?? "").startsWith("Keep this")`);
          await session.execute(`const area = ${shown}.querySelector(".object-panel textarea"); area.focus(); area.setSelectionRange(0, 1); return 1;`);
          await keys(session, ["k"]); // a letter the line's font holds
          const apply = `[...${shown}.querySelectorAll(".object-panel .object-text button.primary")].find((b) => !b.classList.contains("retype-button"))`;
          await session.waitFor(`return ${apply}?.disabled === false`);
          await session.execute(`${apply}.classList.add("e2e-apply"); return 1;`);
          await click(session, ".e2e-apply");
          // Applied: the inspector's text is the line's own again, so the button turns off.
          await session.waitFor(`return ${apply}?.disabled === true`, { what: `${name}: the text to be applied` });
          await focusIsOn(session, `!e.disabled && (e.closest(".object-panel") !== null || e.classList.contains("page-scroll"))`, `${name}: a control to keep the focus after "Применить текст"`);
          const after = await focused(session);
          assert.notEqual(after?.tag, "BODY", `${name}: ${JSON.stringify(after)}`);
          await screenshot(session, `focus-after-apply-${name}`);
          await keys(session, ["z"], [CTRL]);
          await session.waitFor(`return (${shown}.querySelector(".object-panel textarea")?.value ?? "Keep").startsWith("Keep")`);
          await keys(session, [ESCAPE]);
          await toMode(session, 0);
        });
      },
      "focus-after-apply-failed",
    );
  });
});

describe("Tab stops", () => {
  it("the thumbnail column is one Tab stop; the arrows move in it and the page follows", async () => {
    await inSession(
      driver,
      [],
      async (session) => {
        const sample = `[...document.querySelectorAll(".sample-button")].find((b) => b.offsetParent !== null)`;
        await session.clickWhenReady(sample);
        await session.waitFor(`return ${shown}.querySelectorAll(".thumb-list .thumb").length > 3`);
        await eachFit(session, async (lang, name) => {
          assert.equal(
            await session.execute(`return ${shown}.querySelectorAll(".thumb-list [tabindex='0']").length`),
            1,
            `${name}: one Tab stop in the column`,
          );
          // Shift+Tab from the page view lands on the current page's thumbnail, the column's one stop.
          await session.execute(`${shown}.querySelector(".page-scroll").focus(); return 1;`);
          await keys(session, [TAB], [SHIFT]);
          await focusIsOn(session, `e.closest(".thumb-list") !== null && e.classList.contains("current")`, `${name}: Shift+Tab to reach the current thumbnail`);
          const at = Number(await session.execute(`return document.activeElement.dataset.index`));
          await keys(session, [DOWN]);
          await focusIsOn(session, `e.dataset.index === "${at + 1}" && e.classList.contains("current")`, `${name}: the arrow to move to the next thumbnail`);
          await session.waitFor(`return ${shown}.querySelector(".page-input")?.value === "${at + 2}"`);
          await keys(session, [TAB]);
          await focusIsOn(session, `e.closest(".thumb-list") === null`, `${name}: one Tab to leave the column`);
          await session.painted();
          await screenshot(session, `thumbnails-one-stop-${name}`);
        });
      },
      "thumbnails-one-stop-failed",
    );
  });

  it("\"Загрузить подпись\" is a button Tab reaches, and one Escape closes the crop dialog", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        await pageDrawn(session);
        await eachFit(session, async (lang, name) => {
          await toMode(session, 1);
          const signatures = `[...${shown}.querySelectorAll(".toolbar button")].find((b) => b.dataset.command === "signatures")`;
          await revealTool(session, `return ${signatures};`);
          await session.clickWhenReady(signatures);
          await session.waitFor(`return ${shown}.querySelector(".sig-panel") !== null`);
          // From the page view, Tab goes round the window's controls until it reaches the panel's.
          await session.execute(`${shown}.querySelector(".page-scroll").focus(); return 1;`);
          const upload = word(lang, "Загрузить подпись", "Load a signature");
          let reached = null;
          for (let i = 0; i < 80 && !reached; i++) {
            await keys(session, [TAB]);
            const now = await focused(session);
            if (now?.text === upload) reached = now;
          }
          assert.equal(reached?.tag, "BUTTON", `${name}: Tab reaches "${upload}" as a button`);
          await screenshot(session, `upload-signature-${name}`);
          await keys(session, [ESCAPE]);
          await toMode(session, 0);

          await toMode(session, 3);
          const crop = `[...${shown}.querySelectorAll(".toolbar button")].find((b) => b.dataset.command === "crop")`;
          await revealTool(session, `return ${crop};`);
          await session.clickWhenReady(crop);
          await focusIsOn(session, `e.closest(".settings.crop") !== null`, `${name}: the crop dialog to take the focus`);
          await screenshot(session, `crop-dialog-${name}`);
          await keys(session, [ESCAPE]);
          await session.waitFor(`return document.querySelector(".settings.crop") === null`, {
            what: `${name}: one Escape to close the crop dialog`,
          });
          await keys(session, [ESCAPE]);
          await session.waitFor(`return ${shown}.querySelectorAll(".modes button")[0].classList.contains("active")`);
        });
      },
      "tab-stops-failed",
    );
  });
});
