// A form of 30,000 fields in the real window: its first page is drawn
// without the fields being listed, a later page is reached and drawn while
// they are still unlisted, and the form panel then lists every field (full
// names through their parent fields, radio groups and choices among them),
// takes an answer typed into one of them and reaches the last by scrolling.
// Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, keys, limit, screenshot } from "./harness.mjs";
import { click } from "./pageActions.mjs";
import { assemblePdf } from "./signatureFixtures.mjs";

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

const stream = (dictionary, data) => `<< ${dictionary} /Length ${data.length} >>\nstream\n${data}\nendstream`;

/**
 * `count` fields in sections of ten under parent fields "s0", "s1", ... (full
 * names "s3.f31"), 60 to a page, each widget with its appearance: text
 * fields 0 to 5 (their type from the section), check boxes 6 and 7, a radio
 * group 8 of two buttons and a combo box 9 whose type and options sit on the
 * field above its widget.
 */
function nestedFormPdf(count) {
  const perPage = 60;
  const pages = Math.ceil(count / perPage);
  const objects = ["", "", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"];
  const box = "/Type /XObject /Subtype /Form /BBox [0 0 12 12]";
  objects.push(stream(box, "0 0 0 rg 2 2 8 8 re f"), stream(box, ""));
  objects.push(stream("/Type /XObject /Subtype /Form /BBox [0 0 150 20]", "0 0 1 RG 0.5 0.5 149 19 re S"));
  const add = (body) => objects.push(body);
  const pageRefs = [];
  const sectionRefs = [];
  for (let p = 0; p < pages; p++) {
    const pageId = add("");
    pageRefs.push(`${pageId} 0 R`);
    const annots = [];
    const widget = `/Type /Annot /Subtype /Widget /P ${pageId} 0 R /F 4`;
    for (let first = p * perPage; first < Math.min(count, (p + 1) * perPage); first += 10) {
      const section = add("");
      sectionRefs.push(`${section} 0 R`);
      const kids = [];
      for (let i = first; i < Math.min(count, first + 10); i++) {
        const slot = i % perPage;
        const x = 40 + (slot % 3) * 180;
        const y = 740 - Math.floor(slot / 3) * 34;
        const rect = `/Rect [${x} ${y} ${x + 150} ${y + 20}]`;
        if (i % 10 === 8) {
          const group = add("");
          const buttons = [0, 1].map((b) => {
            const on = b === 0 ? "a" : "b";
            const id = add(
              `<< ${widget} /Parent ${group} 0 R /AS /${b === 1 ? "b" : "Off"} /AP << /N << /${on} 4 0 R /Off 5 0 R >> >> ` +
                `/Rect [${x + b * 20} ${y} ${x + b * 20 + 12} ${y + 12}] >>`,
            );
            annots.push(`${id} 0 R`);
            return `${id} 0 R`;
          });
          objects[group - 1] = `<< /Parent ${section} 0 R /FT /Btn /Ff 49152 /T (f${i}) /V /b /Kids [${buttons.join(" ")}] >>`;
          kids.push(`${group} 0 R`);
        } else if (i % 10 === 9) {
          const field = add("");
          const id = add(`<< ${widget} /Parent ${field} 0 R /AP << /N 6 0 R >> ${rect} >>`);
          objects[field - 1] =
            `<< /Parent ${section} 0 R /FT /Ch /Ff 131072 /T (f${i}) /Opt [(a) (b) (c)] /V (b) /DA (/Helv 10 Tf 0 g) /Kids [${id} 0 R] >>`;
          annots.push(`${id} 0 R`);
          kids.push(`${field} 0 R`);
        } else if (i % 10 >= 6) {
          const state = i % 4 === 0 ? "Yes" : "Off";
          const id = add(
            `<< ${widget} /Parent ${section} 0 R /FT /Btn /T (f${i}) /V /${state} /AS /${state} ` +
              `/AP << /N << /Yes 4 0 R /Off 5 0 R >> >> /Rect [${x} ${y} ${x + 12} ${y + 12}] >>`,
          );
          annots.push(`${id} 0 R`);
          kids.push(`${id} 0 R`);
        } else {
          const value = i % 2 === 0 ? `/V (answer ${i}) ` : "";
          const id = add(`<< ${widget} /Parent ${section} 0 R /T (f${i}) ${value}/DA (/Helv 10 Tf 0 g) /AP << /N 6 0 R >> ${rect} >>`);
          annots.push(`${id} 0 R`);
          kids.push(`${id} 0 R`);
        }
      }
      objects[section - 1] = `<< /T (s${first / 10}) /FT /Tx /Kids [${kids.join(" ")}] >>`;
    }
    objects[pageId - 1] =
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /Helv 3 0 R >> >> /Annots [${annots.join(" ")}] >>`;
  }
  objects[0] =
    `<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [${sectionRefs.join(" ")}] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >> >> >>`;
  objects[1] = `<< /Type /Pages /Kids [${pageRefs.join(" ")}] /Count ${pages} >>`;
  return assemblePdf(objects);
}

/** A condition: some page after page `after` is mounted and drawn. */
const drawnAfter = (after) => `return [...document.querySelectorAll(".page-cell")].some(
  (cell) => Number(cell.dataset.page) > ${after} && cell.querySelector(".page-paper:not(.busy)") !== null)`;

describe("large form", () => {
  it("draws its pages before its fields are listed, then lists every field and takes an answer", async () => {
    const source = join(desktop.home, "form-30000.pdf");
    writeFileSync(source, nestedFormPdf(30_000));
    const session = await driver.session([source]);
    try {
      await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .page-paper:not(.busy)') !== null`, limit(60_000));
      assert.equal(await session.execute(`return document.querySelector(".form-panel")`), null, "nothing lists the fields yet");
      // A later page, reached by scrolling, is drawn with the fields still unlisted.
      await session.execute(`const s = document.querySelector(".page-scroll"); s.scrollTop = s.scrollHeight * 0.6; return 1;`);
      await session.waitFor(drawnAfter(250), limit(60_000));

      await session.clickWhenReady(`document.querySelectorAll(".modes button")[1]`);
      await session.waitFor(`return [...document.querySelectorAll(".toolbar button")].some((b) => b.textContent.includes("Форма"))`, limit(30_000));
      await session.clickWhenReady(`[...document.querySelectorAll(".toolbar button")].find((b) => b.textContent.includes("Форма"))`);
      // Pages keep being drawn while the listing runs.
      await session.execute(`const s = document.querySelector(".page-scroll"); s.scrollTop = s.scrollHeight * 0.9; return 1;`);
      await session.waitFor(drawnAfter(400), limit(60_000));
      await session.waitFor(`return document.querySelector(".form-panel .form-summary") !== null`, limit(120_000));
      assert.equal(await session.execute(`return document.querySelector(".form-capped")`), null);
      // Every field is listed: 27,000 fillable (a radio group counts once), shown a window at a time.
      assert.match(await session.execute(`return document.querySelector(".form-summary").textContent`), / из 27000/);
      assert.ok((await session.execute(`return document.querySelectorAll(".form-panel .form-field").length`)) < 300);
      const names = await session.execute(`return [...document.querySelectorAll(".form-panel .form-field-name")].map((n) => n.textContent)`);
      // The panel shows the last part of each full name ("s0.f0" as "f0").
      assert.equal(names[0], "f0");
      assert.ok(names.includes("f8") && names.includes("f9"), "the radio group and the combo box under their section");
      const kinds = await session.execute(`return [...new Set([...document.querySelectorAll(".form-panel .form-field")].map((f) => f.dataset.kind))].sort()`);
      assert.deepEqual(kinds, ["checkbox", "comboBox", "radio", "text"]);
      await screenshot(session, "large-form-panel");

      // An answer typed into the empty text field s0.f1.
      const filledCount = `return Number(document.querySelector(".form-summary").textContent.match(/\\d+/)[0])`;
      const before = await session.execute(filledCount);
      const input = `[...document.querySelectorAll(".form-panel .form-field")].find((f) => f.querySelector(".form-field-name").textContent === "f1").querySelector("input.form-input")`;
      await session.execute(`${input}.scrollIntoView({ block: "center" }); return 1;`);
      const at = await session.execute(`const r = ${input}.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`);
      await click(session, { x: at[0], y: at[1] });
      await session.waitFor(`return document.activeElement === ${input}`);
      await keys(session, [..."Ivan Petrov", "\uE007"]);
      await session.waitFor(`return ${input}.value === "Ivan Petrov"`);
      await session.waitFor(`${filledCount} === ${before + 1}`);
      // The last of the 33,000 widgets is reached by scrolling the panel to its end.
      await session.waitFor(
        `const wrap = document.querySelector(".object-panel-wrap"); wrap.scrollTop = wrap.scrollHeight;
         return [...document.querySelectorAll(".form-panel .form-field-name")].at(-1)?.textContent === "f29999";`,
        limit(60_000),
      );
      await screenshot(session, "large-form-panel-end");
      assert.deepEqual(await session.execute(`return window.__errors ?? []`), []);
    } finally {
      await session.close();
    }
  });
});
