// What the window says and how files come in, in the real window, in
// Russian and in English, at the window's default size and the smallest it
// allows: a picture opens named after itself; a file that does not open in
// a tab of its own leaves no tab and no title, only a line saying why;
// "Выбрать файлы" asks the merge question as "Открыть" does; sizes under a
// megabyte read in KB; a failed save says it could not save; redo is "Redo"
// in English; the numbering samples show the real page count, and the
// chosen format is what the saved file prints; the form panel numbers a
// merged document's fields by its pages; "не сохранено" is never cut off the
// status bar; the marks list fits the side column. Screenshots go to
// build/e2e-screens/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, ESCAPE, FIXTURES, inSession, keys, pointer, revealTool, screenshot, waitForFile } from "./harness.mjs";
import { click, pageDrawn, resize, SIZES, storeLanguage, switchLanguage, word } from "./windowFit.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const OFFICE = join(FIXTURES, "libreoffice-form.pdf");
const LATEX = join(FIXTURES, "pdflatex-forms.pdf");
const PICTURE = join(FIXTURES, "gradient.png");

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
const tabNames = (session) => session.execute(`return [...document.querySelectorAll(".tabs-bar .tab-name")].map((n) => n.textContent)`);
const windowTitle = (session) =>
  session.run(`return await window.__TAVORIN__.invoke("plugin:window|title");`);

/** Starts the window in `lang` (stored, then the window started again by a fresh session). */
async function inLanguage(lang, args, body, shot) {
  await inSession(driver, [], (session) => storeLanguage(session, lang));
  await inSession(driver, args, body, shot);
}

async function toMode(session, index) {
  await session.clickWhenReady(`${shown}.querySelectorAll(".modes button")[${index}]`);
  await session.waitFor(`return ${shown}.querySelectorAll(".modes button")[${index}].classList.contains("active")`);
  await session.painted();
}

const MERGE = `[...document.querySelectorAll(".drop-choice-overlay button")]`;

describe("opening", () => {
  for (const lang of ["ru", "en"]) {
    it(`${lang}: a picture is named after itself; a file that does not open apart leaves no tab`, async () => {
      const picture = join(desktop.home, "smile.png");
      copyFileSync(PICTURE, picture);
      const broken = join(desktop.home, "broken.pdf");
      writeFileSync(broken, "%PDF-1.7\nnot a document at all\n");
      await inLanguage(
        lang,
        [picture, broken, FOUR],
        async (session) => {
          // Three files: the question, answered "apart".
          await session.waitFor(`return ${MERGE}.length === 2`);
          await session.execute(`${MERGE}.find((b) => !b.classList.contains("primary")).click(); return 1;`);
          await session.waitFor(`return document.querySelectorAll(".tabs-bar .tab").length === 2 && !!document.querySelector(".drop-failed")`);
          await session.waitFor(`return [...document.querySelectorAll(".tabs-bar .tab-name")].map((n) => n.textContent).join() === "smile.pdf,pdflatex-4-pages.pdf"`, {
            what: "the picture's tab named smile.pdf and no tab for the broken file",
          });
          const bar = await session.execute(`return document.querySelector(".drop-failed").textContent`);
          assert.match(bar, /^broken\.pdf: /, bar);
          assert.match(bar, lang === "en" ? /damaged or is not a PDF/ : /повреждён или не является PDF/, bar);
          // The picture's tab, its window title and its size in kilobytes.
          await click(session, ".tabs-bar .tab:nth-child(1) .tab-name");
          await session.waitFor(`return document.querySelector(".tabs-bar .tab.current .tab-name")?.textContent === "smile.pdf"`);
          await session.waitFor(`return (${shown}.querySelector(".status-note")?.textContent ?? "").startsWith("smile.pdf: 1 ")`);
          const status = await session.execute(`return ${shown}.querySelector(".status-note").textContent`);
          assert.match(status, lang === "en" ? /^smile\.pdf: 1 page, \d+ (KB|bytes), parsed/ : /^smile\.pdf: 1 стр\., \d+ (КБ|байт), разбор/, status);
          assert.equal(await windowTitle(session), "smile.pdf — TavorinPDF");
          await pageDrawn(session);
          await screenshot(session, `picture-named-${lang}`);
          // The broken file's name never reaches the window's title.
          await click(session, ".tabs-bar .tab:nth-child(2) .tab-name");
          await session.waitFor(`return document.querySelector(".tabs-bar .tab.current .tab-name")?.textContent === "pdflatex-4-pages.pdf"`);
          assert.equal(await windowTitle(session), "pdflatex-4-pages.pdf — TavorinPDF");
          assert.deepEqual(await session.execute("return window.__errors"), []);
        },
        `opening-apart-failed-${lang}`,
      );
    });
  }

  it("\"Выбрать файлы\" on the empty screen asks whether to merge, as \"Открыть\" does", async () => {
    for (const lang of ["ru", "en"]) {
      await inLanguage(
        lang,
        [`--automation-open=${FOUR}`, `--automation-open=${LATEX}`],
        async (session) => {
          await session.clickWhenReady(`document.querySelector(".drop .btn")`);
          await session.waitFor(`return ${MERGE}.length === 2`, { what: "the merge question" });
          const heading = await session.execute(`return document.querySelector(".drop-choice-overlay").textContent`);
          assert.ok(heading.startsWith(word(lang, "Принесли файлов: 2", "Files brought: 2")), heading);
          await screenshot(session, `choose-files-asks-${lang}`);
          await session.execute(`${MERGE}.find((b) => b.classList.contains("primary")).click(); return 1;`);
          // One tab with both, in Pages mode, unsaved: a merge is a new document not yet saved anywhere.
          await session.waitFor(`return document.querySelectorAll(".tabs-bar .tab").length === 1 && /^5\\D/.test(${shown}.querySelector(".counts")?.textContent ?? "")`);
          assert.ok(await session.execute(`return ${shown}.querySelectorAll(".modes button")[3].classList.contains("active")`));
        },
        `choose-files-asks-failed-${lang}`,
      );
    }
  });
});

describe("words", () => {
  it("a failed save says the file could not be saved; redo is \"Повторить\"/\"Redo\"", async () => {
    const nowhere = join(desktop.home, "no-such-folder", "out.pdf");
    await inSession(
      driver,
      [FOUR, `--automation-save-to=${nowhere}`],
      async (session) => {
        await pageDrawn(session);
        for (const lang of ["ru", "en"]) {
          await switchLanguage(session, lang);
          await keys(session, ["]"]); // turns the page: unsaved work
          await keys(session, ["z"], [CTRL]); // and takes it back: redo now has a step
          const redo = await session.waitFor(`return ${shown}.querySelector('[data-command="redo"]:not(:disabled)')?.title`);
          assert.equal(redo, word(lang, "Повторить (Ctrl+Shift+Z)", "Redo (Ctrl+Shift+Z)"));
          await keys(session, ["z"], [CTRL, "\uE008"]);
          await keys(session, ["s"], [CTRL]);
          const error = await session.waitFor(`return ${shown}.querySelector(".statusbar .err")?.textContent`);
          assert.match(error, new RegExp("^" + word(lang, "Не удалось сохранить файл\\. ", "The file could not be saved\\. ")), error);
          await screenshot(session, `save-failed-${lang}`);
        }
      },
      "save-failed-failed",
    );
  });

  it("the numbering samples show the page count, and the saved file prints the chosen one", async () => {
    for (const lang of ["ru", "en"]) {
      const target = join(desktop.home, `numbered-${lang}.pdf`);
      await inLanguage(
        lang,
        [FOUR, `--automation-save-to=${target}`],
        async (session) => {
          await pageDrawn(session);
          await toMode(session, 3);
          const numbering = `[...${shown}.querySelectorAll(".toolbar button")].find((b) => b.dataset.command === "numbering")`;
          await revealTool(session, `return ${numbering};`);
          await session.clickWhenReady(numbering);
          const samples = await session.waitFor(`const b = [...document.querySelectorAll(".numbering-formats button")]; return b.length === 4 && b.map((e) => e.textContent);`);
          const words = word(lang, "Стр. 1 из 4", "Page 1 of 4");
          assert.deepEqual(samples, ["1", "- 1 -", "1 / 4", words]);
          await screenshot(session, `numbering-samples-${lang}`);
          await session.execute(`[...document.querySelectorAll(".numbering-formats button")][3].click(); return 1;`);
          await session.waitFor(`return document.querySelectorAll(".numbering-formats button")[3].classList.contains("active")`);
          await keys(session, [ESCAPE]);
          await session.waitFor(`return document.querySelector(".settings.numbering") === null`);
          await keys(session, ["s"], [CTRL]);
          await waitForFile(target, { session });
        },
        `numbering-samples-failed-${lang}`,
      );
      const printed = execFileSync("pdftotext", ["-f", "4", "-l", "4", target, "-"]).toString();
      assert.ok(printed.includes(word(lang, "Стр. 4 из 4", "Page 4 of 4")), printed.slice(-200));
    }
  });

  it("a merged document's form fields are numbered by its pages", async () => {
    await inSession(
      driver,
      [OFFICE, LATEX],
      async (session) => {
        await session.waitFor(`return ${MERGE}.length === 2`);
        await session.execute(`${MERGE}.find((b) => b.classList.contains("primary")).click(); return 1;`);
        await session.waitFor(`return /^2\\D/.test(${shown}.querySelector(".counts")?.textContent ?? "")`);
        await keys(session, [ESCAPE]);
        await pageDrawn(session);
        for (const lang of ["ru", "en"]) {
          await switchLanguage(session, lang);
          await toMode(session, 1);
          const form = `[...${shown}.querySelectorAll(".toolbar button")].find((b) => b.dataset.command === "form")`;
          await revealTool(session, `return ${form};`);
          await session.clickWhenReady(form);
          const pages = await session.waitFor(`const fields = [...document.querySelectorAll(".form-panel .form-field")];
            if (fields.length === 0) return false;
            return fields.map((f) => [f.dataset.source, f.querySelector(".form-field-page")?.textContent]);`);
          const sources = [...new Set(pages.map(([source]) => source))];
          assert.equal(sources.length, 2);
          const page = word(lang, "стр. ", "p. ");
          for (const [source, text] of pages) assert.equal(text, page + (source === sources[0] ? 1 : 2), `${source}: ${text}`);
          await screenshot(session, `merged-form-pages-${lang}`);
          await session.clickWhenReady(form);
          await toMode(session, 0);
        }
      },
      "merged-form-pages-failed",
    );
  });

  it("a HEIC picture that cannot be read is explained in the interface's language, not as a broken PDF", async () => {
    for (const lang of ["ru", "en"]) {
      const heic = join(desktop.home, "IMG_0001.HEIC");
      writeFileSync(heic, Buffer.from("\0\0\0\x18ftypheic", "binary"));
      await inLanguage(
        lang,
        [heic],
        async (session) => {
          await session.waitFor(`return !!document.querySelector(".drop-failed-hint")`);
          const hint = await session.execute(`return document.querySelector(".drop-failed-hint").textContent`);
          assert.doesNotMatch(hint, /PDF/, hint);
          assert.match(hint, lang === "en" ? /^The system cannot read HEIC\. .*heif-convert$/ : /^Система не умеет читать HEIC\. .*heif-convert$/, hint);
          await screenshot(session, `heic-hint-${lang}`);
        },
        `heic-hint-failed-${lang}`,
      );
    }
  });
});

describe("fit", () => {
  it("\"не сохранено\" stays whole on the status bar and the marks list fits the side column", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        await pageDrawn(session);
        // A drawing on page 1 (a mark, and unsaved work).
        await toMode(session, 1);
        const draw = `[...${shown}.querySelectorAll(".toolbar button")].find((b) => b.dataset.command === "tool.draw")`;
        await revealTool(session, `return ${draw};`);
        await session.clickWhenReady(draw);
        const box = await session.execute(`const r = ${shown}.querySelector('.page-cell[data-page="1"] .page-paper').getBoundingClientRect(); return { x: r.left + r.width / 3, y: r.top + 80 };`);
        await pointer(session, [
          { type: "pointerMove", x: Math.round(box.x), y: Math.round(box.y), duration: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerMove", x: Math.round(box.x + 60), y: Math.round(box.y + 20), duration: 100 },
          { type: "pointerMove", x: Math.round(box.x + 120), y: Math.round(box.y + 5), duration: 100 },
          { type: "pointerUp", button: 0 },
        ]);
        await session.waitFor(`return (${shown}.querySelector(".counts")?.textContent ?? "").includes("·")`);
        await keys(session, [ESCAPE]);
        // The marks list in the side column, at its default width.
        await click(session, ".tab-panel:not([hidden]) .sidebar-head-button");
        await session.waitFor(`return ${shown}.querySelectorAll(".sidebar-menu [role=menuitemradio]").length > 3`);
        await session.execute(`${shown}.querySelectorAll(".sidebar-menu [role=menuitemradio]")[2].click(); return 1;`);
        await session.waitFor(`return ${shown}.querySelector(".marks-list .mark-item") !== null`);
        for (const [width, height] of SIZES) {
          await resize(session, width, height);
          for (const lang of ["ru", "en"]) {
            await switchLanguage(session, lang);
            const fit = await session.execute(`const list = ${shown}.querySelector(".marks-list");
              const cut = [...list.querySelectorAll(".mark-kind, .mark-page")].filter((e) => e.scrollWidth > e.clientWidth + 1 || e.getBoundingClientRect().right > list.getBoundingClientRect().right + 1);
              const unsaved = ${shown}.querySelector(".counts-unsaved").getBoundingClientRect();
              const counts = ${shown}.querySelector(".counts").getBoundingClientRect();
              return { sideways: list.scrollWidth > list.clientWidth, cut: cut.map((e) => e.textContent),
                       unsaved: ${shown}.querySelector(".counts-unsaved").textContent,
                       inside: unsaved.left >= counts.left - 0.5 && unsaved.right <= counts.right + 0.5 && unsaved.right <= innerWidth };`);
            const name = `${width}x${height}-${lang}`;
            assert.equal(fit.sideways, false, `${name}: the marks list scrolls sideways`);
            assert.deepEqual(fit.cut, [], `${name}: labels cut`);
            assert.equal(fit.unsaved, " · " + word(lang, "не сохранено", "not saved"));
            assert.ok(fit.inside, `${name}: "не сохранено" is cut off`);
            await session.painted();
            await screenshot(session, `status-and-marks-${name}`);
          }
        }
      },
      "status-and-marks-failed",
    );
  });
});
