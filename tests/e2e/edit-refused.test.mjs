// End-to-end test of a live edit the document refuses, in the real
// application: a line set in Helvetica (a font the document does not embed)
// is given letters that font cannot write. The document refuses the change,
// and the tab says why and stays as it was: not unsaved, nothing to undo,
// the line unchanged. Checked in both languages at both window sizes.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, END, FIXTURES, inSession, keys, pointer, screenshot } from "./harness.mjs";
import { pointAtObject, pointerMove, wordBox } from "./editMode.mjs";
import { click, LANGS, resize, SIZES, switchLanguage, word } from "./windowFit.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

let desktop;
let driver;
let file;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
  // Fifty pages of a TeX document, then a page in Helvetica: the fonts the
  // inspector checks typed letters against are those of the first fifty
  // pages, so the last page's line takes any text and the document judges it.
  file = join(desktop.home, "helvetica-last.pdf");
  const tex = join(FIXTURES, "minimal-document.pdf");
  execFileSync("qpdf", ["--empty", "--pages", tex, Array(50).fill("1").join(","), join(FIXTURES, "annotated_pdf.pdf"), "1", "--", file]);
});
after(async () => {
  await desktop?.stop();
});

const LAST = `.page-cell[data-page="51"]`;
const UNDO = `document.querySelector('.head-files button[aria-label="Отменить"], .head-files button[aria-label="Undo"]')`;

/** What shows whether the tab holds unsaved work: the Save and Revert buttons, the counts' last part, undo. */
const unsavedSigns = (session) =>
  session.execute(`const files = [...document.querySelectorAll(".head-files button")].map((b) => b.textContent.trim());
    return { save: files.some((t) => /^(Сохранить|Save)/.test(t)), revert: files.some((t) => /^(Вернуть как было|Revert)/.test(t)),
      counts: document.querySelector(".statusbar .counts")?.textContent ?? "", undo: ${UNDO}?.disabled ?? null };`);

describe("a refused live edit", () => {
  it("shows why and leaves the document unchanged and saved, with nothing to undo", async () => {
    await inSession(
      driver,
      [file],
      async (session) => {
        const edit = `[...document.querySelectorAll('.modes [role="tab"]')].find((b) => b.textContent.trim() === "Правка")`;
        await session.waitFor(`return ${edit} !== undefined`);
        await session.clickWhenReady(`${edit}`);
        await session.waitFor(`return document.querySelector(".page-cell .object-overlay") !== null`);
        await keys(session, [END]);
        await session.waitFor(`return document.querySelector('${LAST} .object-overlay') !== null`);
        const layer = await session.execute(`const r = document.querySelector('${LAST} .object-overlay').getBoundingClientRect();
          return { left: r.left, top: r.top, width: r.width };`);
        const px = layer.width / 595.28;
        const line = wordBox(file, "Some", 51);
        const point = { x: Math.round(layer.left + ((line.xMin + line.xMax) / 2) * px), y: Math.round(layer.top + ((line.yMin + line.yMax) / 2) * px) };
        await pointAtObject(session, point);
        await pointer(session, [pointerMove(point.x, point.y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]);
        await session.waitFor(`return document.querySelector(".object-panel textarea")?.value === "Some text."`);
        assert.deepEqual(await unsavedSigns(session), { save: false, revert: false, counts: "51 стр.", undo: true });

        // The text typed into the inspector, then "Применить текст" pressed with the mouse.
        const area = await session.command("POST", "/element", { using: "css selector", value: ".object-panel textarea" });
        await session.command("POST", `/element/${area[ELEMENT]}/clear`, {});
        await session.command("POST", `/element/${area[ELEMENT]}/value`, { text: "Жук" });
        await session.waitFor(`return document.querySelector(".object-panel textarea").value === "Жук"`);
        const apply = `[...document.querySelectorAll(".object-panel .object-text button")].find((b) => b.textContent === "Применить текст")`;
        await session.waitFor(`return ${apply}?.disabled === false`);
        await session.execute(`${apply}.classList.add("e2e-apply"); return 1;`);
        await click(session, ".e2e-apply");
        const refusal = "Правка не применена: в шрифте этого текста нет таких знаков: его можно набрать заново другим шрифтом";
        await session.waitFor(`return document.querySelector(".statusbar .err")?.textContent === ${JSON.stringify(refusal)}`, {
          what: "the refusal and its reason in the status bar",
        });
        // The inspector, where the text was typed, says it too, and keeps what was typed.
        await session.waitFor(`return document.querySelector(".object-panel .object-text .warning")?.textContent === ${JSON.stringify(refusal)}`);
        assert.equal(await session.execute(`return document.querySelector(".object-panel textarea").value`), "Жук");
        assert.deepEqual(await unsavedSigns(session), { save: false, revert: false, counts: "51 стр.", undo: true });
        // Undo has nothing to take back: the keys change nothing either.
        await session.execute(`document.activeElement?.blur(); return 1;`);
        await keys(session, ["z"], [CTRL]);
        assert.deepEqual(await unsavedSigns(session), { save: false, revert: false, counts: "51 стр.", undo: true });

        for (const lang of LANGS) {
          if (lang === "en") await switchLanguage(session, "en");
          const shown = word(
            lang,
            refusal,
            "The edit was not applied: the font of this text has no such characters: it can be set again in another font",
          );
          await session.waitFor(`return document.querySelector(".statusbar .err")?.textContent === ${JSON.stringify(shown)}`);
          assert.equal((await unsavedSigns(session)).counts, word(lang, "51 стр.", "51 pp."));
          for (const [width, height] of SIZES) {
            await resize(session, width, height);
            const err = await session.execute(`const r = document.querySelector(".statusbar .err").getBoundingClientRect();
              return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };`);
            assert.ok(err.left >= 0 && err.right <= width && err.bottom <= height, `the reason is on screen at ${width}x${height}: ${JSON.stringify(err)}`);
            await screenshot(session, `edit-refused-${lang}-${width}x${height}`);
          }
        }
      },
      "edit-refused-failure",
    );
    // Nothing reached the file on the disk either.
    assert.match(execFileSync("pdftotext", ["-f", "51", "-l", "51", file, "-"]).toString(), /Some text\./);
  });

  it("refuses to retype a line whose font has no space, which would run its words together", async () => {
    // A pdfTeX page in Computer Modern, opened where no reading place of an earlier session is kept.
    const tex = join(FIXTURES, "minimal-document.pdf");
    await inSession(
      driver,
      [tex],
      async (session) => {
        await switchLanguage(session, "ru");
        const edit = `[...document.querySelectorAll('.modes [role="tab"]')].find((b) => b.textContent.trim() === "Правка")`;
        await session.clickWhenReady(`${edit}`);
        await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .object-overlay') !== null`);
        const layer = await session.execute(`const r = document.querySelector('.page-cell[data-page="1"] .object-overlay').getBoundingClientRect();
          return { left: r.left, top: r.top, width: r.width };`);
        const px = layer.width / 595.28;
        // The first line of a pdfTeX page in Computer Modern, whose words are kept apart by their places alone.
        const lorem = wordBox(tex, "Lorem", 1);
        const point = { x: Math.round(layer.left + ((lorem.xMin + lorem.xMax) / 2) * px), y: Math.round(layer.top + ((lorem.yMin + lorem.yMax) / 2) * px) };
        await pointAtObject(session, point);
        await pointer(session, [pointerMove(point.x, point.y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]);
        await session.waitFor(`return (document.querySelector(".object-panel textarea")?.value ?? "").startsWith("Lorem ipsum")`);
        const before = await session.execute(`return document.querySelector(".object-panel textarea").value`);
        // One letter changed, as a person corrects a typo; the words would lose their gaps.
        await session.execute(`const area = document.querySelector(".object-panel textarea"); area.focus(); area.setSelectionRange(0, 1); return 1;`);
        await keys(session, ["l"]);
        const apply = `[...document.querySelectorAll(".object-panel .object-text button")].find((b) => b.textContent === "Применить текст")`;
        await session.waitFor(`return ${apply}?.disabled === false`);
        await session.execute(`${apply}.classList.add("e2e-apply"); return 1;`);
        await click(session, ".e2e-apply");
        const refusal =
          "Правка не применена: в шрифте этой строки нет пробела: слова слились бы, поэтому её текст не меняется; удалите строку и добавьте новый текст";
        await session.waitFor(`return document.querySelector(".statusbar .err")?.textContent === ${JSON.stringify(refusal)}`, {
          what: "the refusal for the missing space in the status bar",
        });
        assert.deepEqual(await unsavedSigns(session), { save: false, revert: false, counts: "1 стр.", undo: true });
        await switchLanguage(session, "en");
        await session.waitFor(
          `return document.querySelector(".statusbar .err")?.textContent === "The edit was not applied: the font of this line has no space: the words would run together, so its text is not changed; delete the line and add new text"`,
        );
        await screenshot(session, "edit-refused-no-space-en");
        // The line is as it was: picked again, it reads its old text.
        await keys(session, ["\uE00C"]);
        const editTab = `[...document.querySelectorAll('.modes [role="tab"]')].find((b) => b.textContent.trim() === "Edit")`;
        if (!(await session.execute(`return ${editTab}.classList.contains("active")`))) await session.clickWhenReady(editTab);
        await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .object-overlay') !== null`);
        await pointAtObject(session, point);
        await pointer(session, [pointerMove(point.x, point.y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]);
        await session.waitFor(`return document.querySelector(".object-panel textarea")?.value === ${JSON.stringify(before)}`);
      },
      "edit-refused-no-space-failure",
    );
  });
});
