// The annotate mode in the real window: the settings bar under the toolbar,
// an ink line drawn with the mouse and a cover dragged over text, both saved
// with Ctrl+S and drawn by poppler in the saved file. Screenshots go to
// build/e2e-screens/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, FIXTURES, keys, pointer, screenshot, waitForFile } from "./harness.mjs";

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

/** Opens the document in the annotate mode with the tool whose button title starts with `label`. */
async function annotate(session, label) {
  await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
  await session.clickWhenReady(`document.querySelectorAll(".modes button")[1]`);
  await session.waitFor(`return document.querySelector(".tool-settings") !== null`);
  await session.clickWhenReady(`[...document.querySelectorAll(".toolbar button")].find((b) => (b.title ?? "").startsWith(${JSON.stringify(label + " —")}))`);
  await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .page-paper.tool-active') !== null`);
  const box = await session.execute(
    `const r = document.querySelector('.page-cell[data-page="1"] .page-paper').getBoundingClientRect();
     return [r.left, r.top, r.width, r.height, Math.min(r.height, innerHeight - r.top - 4)];`,
  );
  // The last number: how much of the page's height is in the window.
  return box.map(Math.round);
}

async function save(session, target) {
  await keys(session, ["s"], [CTRL]);
  await waitForFile(target, { session });
}

/** Page 1 of a PDF drawn by poppler at `dpi`: width, height and a pixel reader. */
function popplerPage(path, dpi) {
  const ppm = execFileSync("pdftoppm", ["-f", "1", "-l", "1", "-r", String(dpi), path]);
  const header = ppm.toString("latin1", 0, 20).split(/\s+/);
  const [w, h] = [Number(header[1]), Number(header[2])];
  const start = ppm.length - w * h * 3;
  return { w, h, at: (x, y) => [...ppm.subarray(start + (y * w + x) * 3, start + (y * w + x) * 3 + 3)] };
}

describe("ink", () => {
  it("a wavy line drawn with the felt pen is shown, saved and drawn by poppler", async () => {
    const target = join(desktop.home, "inked.pdf");
    let band = 0.5; // where the line runs, a fraction of the page's height from its top
    const session = await driver.session([FOUR, `--automation-save-to=${target}`]);
    try {
      const [left, top, width, height, shown] = await annotate(session, "Рисовать");
      band = (0.5 * shown) / height;
      // The felt pen: a wide line, as the bar shows.
      await session.clickWhenReady(`[...document.querySelectorAll(".tool-brush")].find((b) => /Фломастер/.test(b.textContent))`);
      await session.waitFor(`return document.querySelector(".tool-brush.on")?.textContent.includes("Фломастер")`);
      const moves = [];
      for (let i = 0; i <= 40; i++) {
        const x = left + Math.round(width * (0.2 + 0.6 * (i / 40)));
        const y = top + Math.round(shown * (0.5 + 0.05 * Math.sin(i / 4)));
        moves.push({ type: "pointerMove", x, y, duration: 10 });
      }
      await pointer(session, [moves[0], { type: "pointerDown", button: 0 }, ...moves.slice(1), { type: "pointerUp", button: 0 }]);
      await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .ink-stroke:not(.active)') !== null`);
      const stroke = await session.execute(
        `const p = document.querySelector('.page-cell[data-page="1"] .ink-stroke'); return [p.getAttribute("d").split("L").length, Number(p.getAttribute("stroke-width"))];`,
      );
      assert.ok(stroke[0] >= 2, `the stroke keeps its shape: ${stroke[0]} points`);
      assert.ok(stroke[1] > 1, `the stroke is as wide as the felt pen at this zoom: ${stroke[1]}`);
      await screenshot(session, "ink-drawn");
      await save(session, target);
    } finally {
      await session.close();
    }
    execFileSync("qpdf", ["--check", target]);
    // poppler draws the ink: red pixels (the draw tool's colour) along the line's band.
    const page = popplerPage(target, 50);
    let red = 0;
    for (let y = Math.floor(page.h * (band - 0.08)); y < Math.ceil(page.h * (band + 0.08)); y++)
      for (let x = Math.floor(page.w * 0.15); x < Math.ceil(page.w * 0.85); x++) {
        const [r, g, b] = page.at(x, y);
        if (r > 150 && g < 110 && b < 110) red += 1;
      }
    assert.ok(red > 40, `red pixels of the line in the saved page: ${red}`);
  });
});

describe("ink drag", () => {
  it("a drawing dragged past the top edge stops whole at it, keeping its shape, and is saved so", async () => {
    const target = join(desktop.home, "ink-dragged.pdf");
    let drawn; // the drawing's box on the paper before the drag, pixels
    let paperHeight;
    const session = await driver.session([FOUR, `--automation-save-to=${target}`]);
    try {
      const [left, top, width, height, shown] = await annotate(session, "Рисовать");
      paperHeight = height;
      // A V: down from the first point and up again.
      const moves = [];
      for (let i = 0; i <= 30; i++) {
        const x = left + Math.round(width * (0.3 + 0.2 * (i / 30)));
        const y = top + Math.round(shown * (0.35 + 0.2 * (1 - Math.abs(i - 15) / 15)));
        moves.push({ type: "pointerMove", x, y, duration: 10 });
      }
      await pointer(session, [moves[0], { type: "pointerDown", button: 0 }, ...moves.slice(1), { type: "pointerUp", button: 0 }]);
      const stroke = `document.querySelector('.page-cell[data-page="1"] .ink-stroke:not(.active)')`;
      await session.waitFor(`return ${stroke} !== null`);
      const box = `const b = ${stroke}.getBBox(); return { y: b.y, height: b.height };`;
      drawn = await session.execute(box);
      // The tool off: drawings take the pointer. Pressed on the stroke as shown (smoothing moves it off the
      // pointer's own path), at the V's lowest point, and dragged far above the page.
      await session.clickWhenReady(`document.querySelector(".toolbar button.active[aria-pressed='true']")`);
      await session.waitFor(`return !document.querySelector(".toolbar button[aria-pressed='true']")`);
      const from = await session.execute(
        `const s = ${stroke}, layer = s.ownerSVGElement.getBoundingClientRect();
         const p = s.getPointAtLength(s.getTotalLength() / 2);
         return { x: Math.round(layer.left + p.x), y: Math.round(layer.top + p.y) };`,
      );
      const up = [1, 2, 3, 4].map((k) => ({ type: "pointerMove", x: from.x, y: Math.round(from.y - ((from.y - 3) * k) / 4), duration: 40 }));
      await pointer(session, [{ type: "pointerMove", ...from, duration: 0 }, { type: "pointerDown", button: 0 }, ...up, { type: "pointerUp", button: 0 }]);
      await session.waitFor(`return ${stroke}?.classList.contains("selected") && ${stroke}.getBBox().y < 1`);
      const moved = await session.execute(box);
      assert.ok(Math.abs(moved.height - drawn.height) < 1, `the drawing keeps its shape: ${drawn.height} -> ${moved.height} px high`);
      await screenshot(session, "ink-dragged");
      await save(session, target);
    } finally {
      await session.close();
    }
    execFileSync("qpdf", ["--check", target]);
    // poppler draws the V whole at the top of the page: red rows from the edge down as far as the V is high.
    const page = popplerPage(target, 50);
    let first = -1;
    let last = -1;
    for (let y = 0; y < page.h; y++)
      for (let x = Math.floor(page.w * 0.25); x < Math.ceil(page.w * 0.55); x++) {
        const [r, g, b] = page.at(x, y);
        if (r > 150 && g < 110 && b < 110) {
          if (first < 0) first = y;
          last = y;
          break;
        }
      }
    const high = (drawn.height / paperHeight) * page.h;
    assert.ok(first >= 0 && first <= 3, `the drawing reaches the top edge: first red row ${first}`);
    assert.ok(Math.abs(last - first - high) < 5, `the drawing is as high as drawn: ${last - first} rows, drawn ${high.toFixed(1)}`);
  });
});

describe("cover", () => {
  it("a cover dragged over text is placed, saved, and its text is gone from the saved page", async () => {
    const target = join(desktop.home, "covered.pdf");
    const before = execFileSync("pdftotext", ["-f", "1", "-l", "1", FOUR, "-"]).toString();
    const session = await driver.session([FOUR, `--automation-save-to=${target}`]);
    try {
      const [left, top, width, , shown] = await annotate(session, "Замазка");
      // Over the top of the first page, where its title is.
      const from = { x: left + 2, y: top + 2 };
      const to = { x: left + width - 2, y: top + Math.round(shown * 0.6) };
      await pointer(session, [
        { type: "pointerMove", x: from.x, y: from.y, duration: 0 },
        { type: "pointerDown", button: 0 },
        { type: "pointerMove", x: to.x, y: to.y, duration: 200 },
        { type: "pointerUp", button: 0 },
      ]);
      await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .markup[data-kind="cover"]') !== null`);
      await session.waitFor(`return /Замазано: содержимое под ней уйдёт из файла/.test(document.body.textContent)`);
      await screenshot(session, "cover-placed");
      await save(session, target);
    } finally {
      await session.close();
    }
    execFileSync("qpdf", ["--check", target]);
    const after = execFileSync("pdftotext", ["-f", "1", "-l", "1", target, "-"]).toString();
    const title = before.split("\n").map((line) => line.trim()).find((line) => line.length > 3);
    assert.ok(title && before.includes(title));
    assert.ok(!after.includes(title), `the title under the cover is gone: ${title}\n${after}`);
    assert.ok(after.trim().length > 0, "text outside the cover stays");
  });
});

describe("note and callout", () => {
  it("a note and a callout typed on the page are listed in the notes panel and saved as annotations", async () => {
    const target = join(desktop.home, "noted.pdf");
    const session = await driver.session([FOUR, `--automation-save-to=${target}`]);
    const type = async (text) => {
      await session.waitFor(`return document.activeElement?.closest(".text-overlay") != null`);
      await keys(session, [...text]);
      await session.clickWhenReady(`document.querySelector('.text-overlay button[type="submit"]')`);
    };
    try {
      const [left, top, width, , shown] = await annotate(session, "Записка");
      const click = (fx, fy) =>
        pointer(session, [
          { type: "pointerMove", x: left + Math.round(width * fx), y: top + Math.round(shown * fy), duration: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerUp", button: 0 },
        ]);
      await click(0.15, 0.3);
      await type("check");
      await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .annot-note') !== null`);
      const pick = `[...document.querySelectorAll(".toolbar button")].find((b) => (b.title ?? "").startsWith("Выноска —"))`;
      await session.clickWhenReady(`${pick}`);
      await click(0.7, 0.6);
      await type("see here");
      await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .callout')?.textContent.includes("see here")`);
      await session.clickWhenReady(`[...document.querySelectorAll("button")].find((b) => (b.title ?? "").startsWith("Примечания —"))`);
      await session.waitFor(`return document.querySelectorAll(".comments-panel .comment").length === 2`);
      await screenshot(session, "note-callout");
      await save(session, target);
    } finally {
      await session.close();
    }
    const qdf = execFileSync("qpdf", ["--qdf", "--object-streams=disable", target, "-"]).toString("latin1");
    assert.match(qdf, /\/Subtype\s*\/Text\b/, "the note is a text annotation");
    assert.match(qdf, /\/Subtype\s*\/FreeText\b/, "the callout is a free-text annotation");
  });
});

describe("selecting marks", () => {
  it("with no tool on, a highlight is picked and dragged by the mouse, and Delete removes it", async () => {
    const session = await driver.session([FOUR]);
    try {
      const [left, top, width, , shown] = await annotate(session, "Маркер");
      const at = (fx, fy) => ({ x: left + Math.round(width * fx), y: top + Math.round(shown * fy) });
      const drag = (from, to) =>
        pointer(session, [
          { type: "pointerMove", ...from, duration: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerMove", ...to, duration: 200 },
          { type: "pointerUp", button: 0 },
        ]);
      await drag(at(0.2, 0.4), at(0.5, 0.45));
      const mark = `document.querySelector('.page-cell[data-page="1"] .annotation[data-kind="highlight"]')`;
      await session.waitFor(`return ${mark} !== null`);
      const before = await session.execute(`const r = ${mark}.getBoundingClientRect(); return [r.left, r.top];`);
      // The tool off: marks take the pointer.
      await session.clickWhenReady(`document.querySelector(".toolbar button.active[aria-pressed='true']")`);
      await session.waitFor(`return document.querySelector(".tool-settings .tool-name") === null || !document.querySelector(".toolbar button[aria-pressed='true']")`);
      const grab = { x: Math.round(before[0]) + 5, y: Math.round(before[1]) + 3 };
      await drag(grab, { x: grab.x + 60, y: grab.y + 40 });
      await session.waitFor(`return ${mark}?.classList.contains("selected")`);
      // Moved once the drag has been taken: then by how much.
      const after = await session.waitFor(`const r = ${mark}?.getBoundingClientRect();
        return r && Math.abs(r.left - ${before[0]}) > 30 ? [r.left, r.top] : false;`);
      assert.ok(Math.abs(after[0] - before[0] - 60) < 3 && Math.abs(after[1] - before[1] - 40) < 3, `moved by the drag: ${before} -> ${after}`);
      await keys(session, ["\uE017"]); // Delete
      await session.waitFor(`return ${mark} === null`);
    } finally {
      await session.close();
    }
  });
});

describe("colour picker", () => {
  it("a drag on the square picks as it goes, keeps to the square's edge past it, and ends at the release", async () => {
    const session = await driver.session([FOUR]);
    try {
      await annotate(session, "Рисовать");
      await session.clickWhenReady(`document.querySelector(".tool-custom")`);
      await session.waitFor(`return !!document.querySelector(".color-picker .color-square")`);
      const [left, top, width, height] = (
        await session.execute(
          `const r = document.querySelector(".color-square").getBoundingClientRect(); return [r.left, r.top, r.width, r.height];`,
        )
      ).map(Math.round);
      const code = () => session.execute(`return document.querySelector(".color-code input").value.toLowerCase()`);
      const at = (fx, fy) => ({ x: left + Math.round(width * fx), y: top + Math.round(height * fy) });
      // Pressed near the white corner: a light colour.
      await pointer(session, [
        { type: "pointerMove", ...at(0.1, 0.1), duration: 0 },
        { type: "pointerDown", button: 0 },
      ]);
      const pressed = await session.waitFor(`const v = document.querySelector(".color-code input").value; return v || false;`);
      // Moved with the button down: the colour follows.
      await pointer(session, [{ type: "pointerMove", ...at(0.5, 0.5), duration: 100 }]);
      const middle = await session.waitFor(
        `const v = document.querySelector(".color-code input").value; return v !== ${JSON.stringify(pressed)} && v;`,
      );
      // Past the square's lower right corner: the darkest, full colour, which is black.
      await pointer(session, [
        { type: "pointerMove", x: left + width + 40, y: top + height + 40, duration: 100 },
        { type: "pointerUp", button: 0 },
      ]);
      await session.waitFor(`return document.querySelector(".color-code input").value.toLowerCase() === "#000000"`);
      // Released: moving over the square picks nothing.
      await pointer(session, [{ type: "pointerMove", ...at(0.3, 0.3), duration: 100 }]);
      assert.equal(await code(), "#000000", `after ${pressed} and ${middle}`);
      assert.ok(await session.execute(`return !!document.querySelector(".color-picker")`), "the picker stays open");
    } finally {
      await session.close();
    }
  });
});
