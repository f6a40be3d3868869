// Signatures and forms in the real window: a photographed handwritten
// signature added in the signature panel, placed on a page and saved, then
// drawn by poppler; a form's text field, check box and radio group filled in
// the form panel and saved, then read back with form_fields and poppler.
// Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, keys, screenshot } from "./harness.mjs";
import { askEngine } from "./engine.mjs";
import { chooseFile, click, save } from "./pageActions.mjs";
import { formPdf, largeFormPdf, png, signaturePhoto } from "./signatureFixtures.mjs";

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

async function annotateMode(session) {
  await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
  await session.clickWhenReady(`document.querySelectorAll(".modes button")[1]`);
  await session.waitFor(`return document.querySelector(".tool-settings") !== null`);
}

/** Page 1 of a PDF drawn by poppler at `dpi`: width, height and a pixel reader. */
function popplerPage(path, dpi) {
  const ppm = execFileSync("pdftoppm", ["-f", "1", "-l", "1", "-r", String(dpi), path], { maxBuffer: 64 << 20 });
  const header = ppm.toString("latin1", 0, 20).split(/\s+/);
  const [w, h] = [Number(header[1]), Number(header[2])];
  const start = ppm.length - w * h * 3;
  return { w, h, at: (x, y) => [...ppm.subarray(start + (y * w + x) * 3, start + (y * w + x) * 3 + 3)] };
}

/** Pixels in a box of the page (fractions from the top-left) that `test` accepts. */
function countPixels(page, [x0, y0, x1, y1], test) {
  let n = 0;
  for (let y = Math.floor(page.h * y0); y < Math.ceil(page.h * y1); y++)
    for (let x = Math.floor(page.w * x0); x < Math.ceil(page.w * x1); x++) if (test(page.at(x, y))) n += 1;
  return n;
}

function formFieldsOf(path) {
  const requests = [{ cmd: "open_document", args: { path } }, { cmd: "form_fields", args: { docId: 1 } }];
  return askEngine(requests).at(-1);
}

describe("signature", () => {
  it("a photographed signature is added, placed with a click and saved; poppler draws its ink", async () => {
    const target = join(desktop.home, "signed.pdf");
    const session = await driver.session([FOUR, `--automation-save-to=${target}`]);
    try {
      await annotateMode(session);
      await session.clickWhenReady(`[...document.querySelectorAll(".toolbar button")].find((b) => b.title === "Библиотека подписей")`);
      await session.waitFor(`return document.querySelector(".sig-panel input[type=file]") !== null`);
      await chooseFile(session, ".sig-panel input[type=file]", "росчерк.png", signaturePhoto(), "image/png");
      await session.waitFor(`return document.querySelector(".sig-item.active .sig-thumb") !== null || document.querySelector(".sig-error") !== null`);
      const error = await session.execute(`return document.querySelector(".sig-error")?.textContent ?? null`);
      assert.equal(error, null, "the photo was taken");
      await screenshot(session, "signature-panel");
      const thumb = await session.execute(`const c = document.querySelector(".sig-thumb"); return [c.width, c.height];`);
      assert.ok(thumb[0] > 100 && thumb[1] > 20, `the extracted ink is listed: ${thumb}`);
      // Place it a quarter of the way down page 1, in the middle.
      const box = await session.execute(
        `const p = document.querySelector('.page-cell[data-page="1"] .page-paper'); p.scrollIntoView(); const r = p.getBoundingClientRect(); return [r.left, r.top, r.width, r.height];`,
      );
      await click(session, { x: box[0] + box[2] * 0.5, y: box[1] + box[3] * 0.25 });
      await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .stamp canvas') !== null`);
      assert.equal(await session.execute(`return document.querySelectorAll(".sig-item.active").length`), 0, "one placement per choice");
      await screenshot(session, "signature-placed");
      await save(session, target);
      assert.deepEqual(await session.execute(`return window.__errors ?? []`), []);
    } finally {
      await session.close();
    }
    execFileSync("qpdf", ["--check", target]);
    // The ink is what the saved page has darker than the original one.
    const page = popplerPage(target, 50);
    const original = popplerPage(FOUR, 50);
    const inked = (box) => {
      let n = 0;
      for (let y = Math.floor(page.h * box[1]); y < Math.ceil(page.h * box[3]); y++)
        for (let x = Math.floor(page.w * box[0]); x < Math.ceil(page.w * box[2]); x++) {
          const was = original.at(x, y).reduce((a, b) => a + b);
          if (was - page.at(x, y).reduce((a, b) => a + b) > 150) n += 1;
        }
      return n;
    };
    const inStamp = inked([0.3, 0.15, 0.7, 0.35]);
    const elsewhere = inked([0, 0.45, 1, 1]);
    assert.ok(inStamp > 30, `the signature's ink where it was placed: ${inStamp} darkened pixels`);
    assert.ok(elsewhere < 5, `and nowhere else: ${elsewhere}`);
  });
});

describe("form", () => {
  it("a text field, a check box and the second of three radio buttons filled and saved keep their values", async () => {
    const source = join(desktop.home, "form.pdf");
    writeFileSync(source, formPdf());
    const target = join(desktop.home, "filled.pdf");
    const session = await driver.session([source, `--automation-save-to=${target}`]);
    try {
      await annotateMode(session);
      await session.waitFor(`return [...document.querySelectorAll(".toolbar button")].some((b) => b.textContent.includes("Форма"))`);
      await session.clickWhenReady(`[...document.querySelectorAll(".toolbar button")].find((b) => b.textContent.includes("Форма"))`);
      await session.waitFor(`return document.querySelectorAll(".form-panel .form-field").length === 5`);
      assert.equal(await session.execute(`return document.querySelector(".form-summary").textContent`), "Заполнено 0 из 3");
      // Tabbing through the text field records nothing.
      await session.execute(`const i = document.querySelector(".form-panel input.form-input"); i.focus(); i.blur(); return 1;`);
      assert.equal(await session.execute(`return document.title.startsWith("•")`), false, "no unsaved mark from focus alone");
      // Type into the text field like a person, Enter leaves it.
      const field = await session.execute(`const r = document.querySelector(".form-panel input.form-input").getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`);
      await click(session, { x: field[0], y: field[1] });
      await session.waitFor(`return document.activeElement === document.querySelector(".form-panel input.form-input")`);
      await keys(session, [..."Ivan Petrov", "\uE007"]);
      await session.clickWhenReady(`document.querySelector('.form-field[data-kind="checkbox"] input')`);
      await session.clickWhenReady(`document.querySelectorAll('.form-field[data-kind="radio"] input')[1]`);
      await session.waitFor(`return document.querySelector(".form-summary").textContent === "Заполнено 3 из 3"`);
      const radios = await session.execute(`return [...document.querySelectorAll('.form-field[data-kind="radio"] input')].map((i) => i.checked)`);
      assert.deepEqual(radios, [false, true, false]);
      await screenshot(session, "form-panel");
      await save(session, target);
      assert.deepEqual(await session.execute(`return window.__errors ?? []`), []);
    } finally {
      await session.close();
    }
    execFileSync("qpdf", ["--check", target]);
    const fields = formFieldsOf(target).map((f) => [f.name, f.value]);
    assert.deepEqual(fields, [
      ["fio", "Ivan Petrov"],
      ["agree", "да"],
      ["size", ""],
      ["size", "да"],
      ["size", ""],
    ]);
    // poppler draws the typed name inside the text field (100..400 × 700..720 of 612 × 792).
    const page = popplerPage(target, 72);
    const dark = countPixels(page, [100 / 612, 72 / 792, 400 / 612, 92 / 792], ([r, g, b]) => r + g + b < 300);
    assert.ok(dark > 40, `the text field's value drawn by poppler: ${dark} dark pixels`);
  });

  it("a form of thousands of fields lists every one, the last reached by scrolling the panel", async () => {
    const source = join(desktop.home, "large-form.pdf");
    writeFileSync(source, largeFormPdf(2300));
    const session = await driver.session([source]);
    try {
      await annotateMode(session);
      await session.waitFor(`return [...document.querySelectorAll(".toolbar button")].some((b) => b.textContent.includes("Форма"))`, 30_000);
      await session.clickWhenReady(`[...document.querySelectorAll(".toolbar button")].find((b) => b.textContent.includes("Форма"))`);
      await session.waitFor(`return document.querySelector(".form-panel .form-summary") !== null`, 30_000);
      assert.match(await session.execute(`return document.querySelector(".form-summary").textContent`), / из 2300/);
      assert.equal(await session.execute(`return document.querySelector(".form-capped")`), null);
      assert.ok((await session.execute(`return document.querySelectorAll(".form-panel .form-field").length`)) < 300, "a window of the fields");
      // Each poll scrolls the panel to its end; the window follows until the last field is in it.
      await session.waitFor(
        `const wrap = document.querySelector(".object-panel-wrap"); wrap.scrollTop = wrap.scrollHeight;
         const names = [...document.querySelectorAll(".form-panel .form-field-name")].map((n) => n.textContent);
         return names.at(-1) === "f2299";`,
        30_000,
      );
      await screenshot(session, "form-panel-end");
    } finally {
      await session.close();
    }
  });
});

describe("signature panel and language", () => {
  it("a failed upload's line speaks the language chosen while it is shown", async () => {
    const session = await driver.session([FOUR]);
    const line = `return document.querySelector(".sig-error")?.textContent ?? ""`;
    const language = async (lang) => {
      // The settings dialog opens once and stays open over the panel.
      await session.execute(`if (!document.querySelector("input[name=lang]")) document.querySelector('.head-actions button[aria-label="Настройки"], .head-actions button[aria-label="Settings"]').click(); return 1;`);
      await session.waitFor(`return !!document.querySelector("input[name=lang][value=${lang}]")`);
      await session.clickWhenReady(`document.querySelector("input[name=lang][value=${lang}]")`);
    };
    try {
      await annotateMode(session);
      await session.clickWhenReady(`[...document.querySelectorAll(".toolbar button")].find((b) => b.title === "Библиотека подписей")`);
      await session.waitFor(`return document.querySelector(".sig-panel input[type=file]") !== null`);
      // Blank paper: no ink to take.
      await chooseFile(session, ".sig-panel input[type=file]", "пусто.png", png(120, 40, () => [255, 255, 255]), "image/png");
      await session.waitFor(`${line} !== ""`, { what: "the failure's line" });
      const russian = await session.execute(line);
      // Named as a photo without ink, not as a damaged PDF.
      // Shown on its own line, the backend's words start with a capital.
      assert.equal(russian, "На снимке не найдено чернил: слишком светлый, пустой или не в фокусе");
      await language("en");
      await session.waitFor(`return /^[^А-Яа-яЁё]+$/.test((() => { ${line} })())`, { what: "the line in English" });
      assert.equal(await session.execute(line), "No ink found in the photo: it is too light, blank or out of focus");
      await screenshot(session, "signature-error-en");
      assert.deepEqual(await session.execute(`return window.__errors ?? []`), []);
    } finally {
      await language("ru").catch(() => undefined);
      await session.close();
    }
  });
});
