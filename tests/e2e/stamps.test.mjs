// Stamps in the real window: a signature and a typed text placed on a page
// turned in the plan keep their real size and land where they were clicked;
// the page grid places a pending signature on a cell's paper and moves and
// sizes stamps there. The saved files are read back by the engine.
// Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, inSession, keys, screenshot } from "./harness.mjs";
import { boxOf, chooseFile, click, drag, enginePage, pressButton, save, shownRect } from "./pageActions.mjs";
import { signaturePhoto } from "./signatureFixtures.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const SIGNATURE_PT = (70 * 72) / 25.4;

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

const near = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);

/** Adds the photographed signature through the signature panel; it is then chosen for placing. */
async function chooseSignature(session) {
  await pressButton(session, "Библиотека подписей");
  await session.waitFor(`return document.querySelector(".sig-panel input[type=file]") !== null`, 5_000);
  await chooseFile(session, ".sig-panel input[type=file]", "росчерк.png", signaturePhoto(), "image/png");
  await session.waitFor(`return document.querySelector(".sig-item.active") !== null || document.querySelector(".sig-error") !== null`, 20_000);
  assert.equal(await session.execute(`return document.querySelector(".sig-error")?.textContent ?? null`), null, "the photo was taken");
}

/** The image objects of a saved page, as they lie on the page shown, in points. */
function shownImages(path, page) {
  const { summary, objects } = enginePage(path, page);
  const turn = summary.rotationDeg;
  const W = turn % 180 === 0 ? summary.widthPt : summary.heightPt;
  const H = turn % 180 === 0 ? summary.heightPt : summary.widthPt;
  const images = objects.filter((o) => o.kind === "image").map((o) => shownRect(o, turn, W, H));
  return { shown: { width: summary.widthPt, height: summary.heightPt }, images };
}

describe("stamps on a turned page", () => {
  it("a signature is 70 mm wide, centred on the click, and 14 pt text keeps its size, in the window and in the saved file", async () => {
    const target = join(desktop.home, "turned-signed.pdf");
    const placed = await inSession(
      driver,
      [FOUR, `--automation-save-to=${target}`],
      async (session) => {
        const paper = `.page-cell[data-page="1"] .page-paper`;
        await session.waitFor(`return document.querySelector('${paper}:not(.busy)') !== null`, 20_000);
        await session.clickWhenReady(`document.querySelectorAll(".modes button")[1]`);
        await session.waitFor(`return document.querySelector(".tool-settings") !== null`, 5_000);
        // The first page turned a quarter to the right in the plan: it is shown landscape.
        await pressButton(session, "Повернуть вправо");
        await session.waitFor(`const r = document.querySelector('${paper}').getBoundingClientRect(); return r.width > r.height * 1.3;`, 10_000);
        await chooseSignature(session);
        let page = await boxOf(session, paper);
        const scale = page.width / 841.89; // CSS pixels per point of the page as shown
        const at = { x: page.left + page.width * 0.5, y: page.top + page.height * 0.4 };
        await click(session, at);
        await session.waitFor(`return document.querySelector('${paper} .stamp canvas') !== null`, 5_000);
        const stamp = await boxOf(session, `${paper} .stamp`);
        near(stamp.width, SIGNATURE_PT * scale, 2, "the signature's width on screen");
        near(stamp.left + stamp.width / 2, at.x, 2, "its centre across");
        near(stamp.top + stamp.height / 2, at.y, 2, "its centre down");

        // Typed text at 14 pt: the picture is drawn at 4 px a point.
        await pressButton(session, "Надпись —");
        page = await boxOf(session, paper);
        const corner = { x: page.left + page.width * 0.15, y: page.top + page.height * 0.75 };
        await click(session, corner);
        await session.waitFor(`return document.activeElement?.closest(".text-overlay") != null`, 5_000);
        assert.equal(await session.execute(`return document.querySelector(".text-overlay select").value`), "14");
        await keys(session, [..."Проба 14 пт"]);
        await session.clickWhenReady(`document.querySelector('.text-overlay button[type="submit"]')`);
        await session.waitFor(`return document.querySelectorAll('${paper} .stamp').length === 2`, 10_000);
        const text = await session.execute(
          `const s = document.querySelectorAll('${paper} .stamp')[1]; const r = s.getBoundingClientRect();
           return { left: r.left, top: r.top, width: r.width, height: r.height, pixels: s.querySelector("canvas").width };`,
        );
        near(text.width, (text.pixels / 4) * scale, 2, "the text's width on screen");
        near(text.left, corner.x, 2, "the text's left edge at the click");
        near(text.top, corner.y, 2, "the text's top edge at the click");
        await screenshot(session, "stamps-turned-page");
        await save(session, target);
        return { at: { x: (at.x - page.left) / page.width, y: 1 - (at.y - page.top) / page.height }, textPixels: text.pixels };
      },
      "stamps-turned-page-failed",
    );
    const { shown, images } = shownImages(target, 0);
    assert.ok(shown.width > shown.height, `the saved page is landscape: ${JSON.stringify(shown)}`);
    assert.equal(images.length, 2, "the signature and the text are pictures on the page");
    const [signature, text] = images.sort((a, b) => b.width - a.width);
    near(signature.width, SIGNATURE_PT, 1, "the saved signature's width in points");
    near(signature.x + signature.width / 2, placed.at.x * shown.width, 2, "its centre across");
    near(signature.y + signature.height / 2, placed.at.y * shown.height, 2, "its centre up");
    near(text.width, placed.textPixels / 4, 1, "the saved text's width in points");
  });
});

describe("stamps in the page grid", () => {
  it("a pending signature is placed by a click on a cell's paper, then moved and sized there; pages stay in order", async () => {
    const target = join(desktop.home, "grid-signed.pdf");
    const cell = `.page-grid .cell[data-position="1"]`;
    const stampAt = `${cell} .stamp`;
    const expected = await inSession(
      driver,
      [FOUR, `--automation-save-to=${target}`],
      async (session) => {
        await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`, 20_000);
        await pressButton(session, "Порядок страниц");
        await session.waitFor(`return document.querySelectorAll(".page-grid .cell").length === 4`, 10_000);
        await chooseSignature(session);
        await session.waitFor(`return document.querySelector('${cell}.placing') !== null`, 5_000);
        let paper = await boxOf(session, `${cell} .cell-paper`);
        const at = { x: paper.left + paper.width * 0.5, y: paper.top + paper.height * 0.3 };
        await click(session, at);
        await session.waitFor(`return document.querySelector('${stampAt} canvas') !== null`, 5_000);
        const placed = await boxOf(session, stampAt);
        near(placed.width, (SIGNATURE_PT / 595.276) * paper.width, 1, "the signature's width in the cell");
        near(placed.left + placed.width / 2, at.x, 1.5, "its centre across");
        near(placed.top + placed.height / 2, at.y, 1.5, "its centre down");
        assert.equal(await session.execute(`return document.querySelectorAll(".page-grid .cell.placing").length`), 0, "one placement per choice");

        // Pressed and dragged, the stamp moves; the page under it is neither dragged nor selected.
        const grab = { x: placed.left + placed.width * 0.3, y: placed.top + placed.height / 2 };
        await drag(session, grab, { x: grab.x + 20, y: grab.y + 30 });
        const moved = await boxOf(session, stampAt);
        near(moved.left - placed.left, 20, 1, "moved across");
        near(moved.top - placed.top, 30, 1, "moved down");
        assert.equal(await session.execute(`return document.querySelector('${stampAt}').classList.contains("selected")`), true);
        assert.deepEqual(
          await session.execute(`return [...document.querySelectorAll(".page-grid .cell")].map((c) => [c.dataset.position, c.getAttribute("aria-selected")])`),
          [["0", "false"], ["1", "false"], ["2", "false"], ["3", "false"]],
          "no page was selected or moved",
        );

        // Its corner handle makes it wider, keeping its proportions.
        const handle = await boxOf(session, `${stampAt} .stamp-handle`);
        const corner = { x: handle.left + handle.width / 2, y: handle.top + handle.height / 2 };
        await drag(session, corner, { x: corner.x + 16, y: corner.y });
        const sized = await boxOf(session, stampAt);
        near(sized.width - moved.width, 16, 1, "grown by the handle");
        near(sized.height / sized.width, moved.height / moved.width, 0.02, "its proportions kept");
        await screenshot(session, "stamps-grid");
        await save(session, target);
        paper = await boxOf(session, `${cell} .cell-paper`);
        return {
          x: (sized.left - paper.left) / paper.width,
          y: 1 - (sized.top + sized.height - paper.top) / paper.height,
          width: sized.width / paper.width,
        };
      },
      "stamps-grid-failed",
    );
    const { shown, images } = shownImages(target, 1);
    assert.equal(images.length, 1, "the signature is a picture on page 2");
    const [image] = images;
    near(image.x / shown.width, expected.x, 0.012, "its left edge where it was left");
    near(image.y / shown.height, expected.y, 0.012, "its lower edge where it was left");
    near(image.width / shown.width, expected.width, 0.012, "its width as sized");
    const text = (path, page) => execFileSync("pdftotext", ["-f", String(page), "-l", String(page), path, "-"]).toString();
    for (const page of [1, 2, 3, 4]) assert.equal(text(target, page), text(FOUR, page), `page ${page} kept its place`);
  });
});
