// A watermark through the window as a person puts one on: Pages mode, the
// "Водяной знак" button, the ready text "Образец", "Поставить"; the pages in
// the window show it, and the file saved with Ctrl+S passes qpdf's check,
// every page drawn by poppler is darker in its middle than the original page
// while its top edge is untouched, and the picture is stored once for all the
// pages. Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, FIXTURES, inSession, keys, revealTool, screenshot, waitForFile } from "./harness.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const WATERMARK_BUTTON = '.toolbar button[title="Надпись поперёк каждого листа: «Копия», «Не для тиража»"]';

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

const withSession = (args, test) => inSession(driver, args, test, "watermark-failure");

/**
 * Clicks with the pointer the first element that `finder` (a function body
 * answering an element or nothing) answers once it is there, at the point
 * nearest its middle that takes the click (in Pages mode the lower half of
 * the toolbar's buttons lies under the toolbar's scrollbar); a tool the
 * toolbar has no room for is reached through its "Ещё ▾" menu.
 */
async function clickFound(session, finder) {
  await session.waitFor(`return (() => { ${finder} })() != null`);
  await revealTool(session, finder);
  const point = await session.execute(`const element = (() => { ${finder} })();
    element.scrollIntoView({ block: "nearest", inline: "nearest" });
    const r = element.getBoundingClientRect();
    const x = Math.round(r.left + r.width / 2);
    for (let dy = 0; dy < r.height / 2; dy++)
      for (const y of [Math.round(r.top + r.height / 2 - dy), Math.round(r.top + r.height / 2 + dy)])
        if (element.contains(document.elementFromPoint(x, y))) return [x, y];
    return null;`);
  assert.ok(point, "the element takes a click somewhere");
  await session.command("POST", "/actions", {
    actions: [
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", duration: 0, x: point[0], y: point[1] },
          { type: "pointerDown", button: 0 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ],
  });
}

const button = (text, scope = "document") =>
  `return [...${scope}.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(text)});`;

const pageCount = (file) => Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [file]).toString())[1]);

/** Reads a binary grey map (P5, 8 bits) as poppler writes it. */
function readPgm(file) {
  const bytes = readFileSync(file);
  const fields = [];
  let at = 0;
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(bytes[at]))) at++;
    if (bytes[at] === 0x23) {
      while (bytes[at] !== 0x0a) at++;
      continue;
    }
    let field = "";
    while (!/\s/.test(String.fromCharCode(bytes[at]))) field += String.fromCharCode(bytes[at++]);
    fields.push(field);
  }
  at++; // the one white-space character before the samples
  const [magic, width, height, max] = [fields[0], Number(fields[1]), Number(fields[2]), Number(fields[3])];
  assert.equal(magic, "P5", `${file} is a binary grey map`);
  assert.equal(max, 255, `${file} has 8-bit samples`);
  return { width, height, pixels: bytes.subarray(at, at + width * height) };
}

/** Every page of `file` drawn in grey at 30 dpi, in page order. */
function drawPages(file, folder, prefix) {
  execFileSync("pdftoppm", ["-r", "30", "-gray", file, join(folder, prefix)]);
  const pages = [];
  for (let page = 1; page <= pageCount(file); page++) pages.push(readPgm(join(folder, `${prefix}-${page}.pgm`)));
  return pages;
}

/**
 * How the two drawings differ within the box of fractions [x0, x1) x [y0, y1)
 * (from the top left): the share of its pixels more than 8 grey levels apart,
 * and the sum of how much darker `after` is than `before` there.
 */
function difference(before, after, [x0, x1, y0, y1]) {
  assert.deepEqual([after.width, after.height], [before.width, before.height], "the page keeps its size");
  let changed = 0;
  let darker = 0;
  let total = 0;
  for (let y = Math.floor(before.height * y0); y < Math.floor(before.height * y1); y++)
    for (let x = Math.floor(before.width * x0); x < Math.floor(before.width * x1); x++) {
      const delta = before.pixels[y * before.width + x] - after.pixels[y * before.width + x];
      if (Math.abs(delta) > 8) changed++;
      darker += delta;
      total++;
    }
  return { changed: changed / total, darker };
}

/** The rows of `pdfimages -list`: page, type and object number of every image drawn. */
const imageList = (file) =>
  execFileSync("pdfimages", ["-list", file])
    .toString()
    .split("\n")
    .slice(2)
    .filter((line) => line.trim() !== "")
    .map((line) => line.trim().split(/\s+/))
    .map((fields) => ({ page: Number(fields[0]), type: fields[2], object: Number(fields[10]) }));

describe("watermark", () => {
  it("the ready text \"Образец\" is put on every page, shown in the window and saved once for all the pages", async () => {
    const target = join(desktop.home, "watermarked.pdf");
    await withSession([FOUR, `--automation-save-to=${target}`], async (session) => {
      await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
      await clickFound(session, button("Страницы", 'document.querySelector(".modes")'));
      await session.waitFor(`return document.querySelector(".modes button.active")?.textContent === "Страницы"`);
      await clickFound(session, `return document.querySelector('${WATERMARK_BUTTON}');`);
      const dialog = 'document.querySelector(".settings.watermark")';
      await clickFound(session, button("Образец", `${dialog}.querySelector(".watermark-ready")`));
      await session.waitFor(`return ${dialog}.querySelector(".watermark-text").value === "Образец"`);
      await session.painted();
      await screenshot(session, "watermark-dialog");
      await clickFound(session, button("Поставить", dialog));
      await session.waitFor(`return document.querySelector(".settings.watermark") === null`);
      await session.waitFor(`return document.querySelector('${WATERMARK_BUTTON}').classList.contains("active")`);

      // Every page of the grid shows the stamp, turned 30° clockwise.
      await session.waitFor(`return document.querySelectorAll(".page-grid .stamp").length === 4`);
      assert.deepEqual(
        await session.execute(`return [...document.querySelectorAll(".page-grid .stamp")].map((stamp) => stamp.style.transform);`),
        Array(4).fill("rotate(30deg)"),
      );
      await session.painted();
      await screenshot(session, "watermark-pages");

      // The reading view shows it over the first page too.
      await keys(session, ["\uE00C"]);
      await session.waitFor(`return document.querySelector(".modes button.active")?.textContent === "Просмотр"`);
      await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .stamp canvas') !== null`);
      await session.execute(`document.querySelector('.page-cell[data-page="1"] .stamp').scrollIntoView({ block: "center" }); return 1;`);
      await session.painted();
      await screenshot(session, "watermark-reading");

      await keys(session, ["s"], [CTRL]);
      await waitForFile(target);
    });

    assert.match(execFileSync("qpdf", ["--check", target]).toString(), /No syntax or stream encoding errors found/);
    assert.equal(pageCount(target), 4);

    const folder = mkdtempSync(join(tmpdir(), "tavorin-watermark-"));
    try {
      const original = drawPages(FOUR, folder, "original");
      const saved = drawPages(target, folder, "saved");
      assert.equal(saved.length, original.length);
      for (let page = 0; page < saved.length; page++) {
        const middle = difference(original[page], saved[page], [0.3, 0.7, 0.4, 0.6]);
        assert.ok(middle.changed > 0.05, `page ${page + 1} is marked in its middle (${(middle.changed * 100).toFixed(1)}% of pixels changed)`);
        assert.ok(middle.darker > 0, `page ${page + 1} is darker in its middle, not lighter`);
        // Turned clockwise as the window shows it: the text runs from the upper
        // left down to the lower right of the middle, not across the other diagonal.
        const darker = (box) => difference(original[page], saved[page], box).darker;
        const along = [darker([0.15, 0.5, 0.25, 0.5]), darker([0.5, 0.85, 0.5, 0.75])];
        const across = [darker([0.5, 0.85, 0.25, 0.5]), darker([0.15, 0.5, 0.5, 0.75])];
        assert.ok(Math.min(...along) > 3 * Math.max(...across), `page ${page + 1}: the mark falls to the right (${along} against ${across})`);
        // The mark stays off the top edge: the rest of the page is drawn as before.
        const top = difference(original[page], saved[page], [0, 1, 0, 0.08]);
        assert.equal(top.changed, 0, `page ${page + 1} keeps its top edge as it was`);
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }

    // One picture serves every page: each page draws the same image object
    // (and the same soft mask, if the picture has one).
    const images = imageList(target);
    assert.deepEqual([...new Set(images.map((image) => image.page))].sort(), [1, 2, 3, 4], "every page draws the picture");
    const objects = new Set(images.map((image) => image.object));
    assert.ok(objects.size <= 2, `the picture is stored once, not once per page: objects ${[...objects].join(", ")}`);
    for (const type of new Set(images.map((image) => image.type))) {
      const ofType = images.filter((image) => image.type === type);
      assert.equal(ofType.length, 4, `each page draws one ${type}`);
      assert.equal(new Set(ofType.map((image) => image.object)).size, 1, `every page's ${type} is the same object`);
    }
  });
});
