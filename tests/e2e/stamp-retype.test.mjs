// End-to-end test of rewriting a typed-text stamp in the real application:
// text typed with the "Надпись" tool in its dark ink is double-clicked,
// changed and rewritten with "Переписать" after the tool went off. The
// stamp keeps its own colour and size, on the screen and in the saved file
// (the marker's yellow, the colour with no tool on, never reaches it).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, FIXTURES, inSession, keys, screenshot } from "./harness.mjs";
import { boxOf, click, doubleClick, pressButton, save } from "./pageActions.mjs";
import { decodePng, LANGS, resize, SIZES, switchLanguage } from "./windowFit.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const PAPER = `.page-cell[data-page="1"] .page-paper`;

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

/** The stamp's picture: its canvas width in pixels and the mean colour of its solid pixels. */
const stampInk = (session) =>
  session.execute(`const canvas = document.querySelector('${PAPER} .stamp canvas');
    const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let n = 0, r = 0, g = 0, b = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 200) { n++; r += data[i]; g += data[i + 1]; b += data[i + 2]; }
    return { width: canvas.width, solid: n, color: [r / n, g / n, b / n].map(Math.round) };`);

const dark = ([r, g, b]) => r < 90 && g < 90 && b < 90;
const isYellow = ([r, g, b]) => r > 200 && g > 180 && b < 130;

/** How many yellow pixels a picture has inside a rectangle (the whole picture without one). */
function yellowPixels(picture, rect = { left: 0, top: 0, width: picture.width, height: picture.height }) {
  let yellow = 0;
  for (let y = Math.max(0, Math.floor(rect.top)); y < Math.min(picture.height, rect.top + rect.height); y++)
    for (let x = Math.max(0, Math.floor(rect.left)); x < Math.min(picture.width, rect.left + rect.width); x++)
      if (isYellow(picture.at(x, y))) yellow++;
  return yellow;
}

describe("a typed-text stamp rewritten", () => {
  it("keeps its own colour and size when the text tool is off", async () => {
    const target = join(desktop.home, "rewritten.pdf");
    await inSession(
      driver,
      [FOUR, `--automation-save-to=${target}`],
      async (session) => {
        await session.waitFor(`return document.querySelector('${PAPER}:not(.busy)') !== null`);
        await session.clickWhenReady(`document.querySelectorAll(".modes button")[1]`);
        await session.waitFor(`return document.querySelector(".tool-settings") !== null`);
        await pressButton(session, "Надпись —");
        const page = await boxOf(session, PAPER);
        await click(session, { x: page.left + page.width * 0.2, y: page.top + page.height * 0.3 });
        await session.waitFor(`return document.activeElement?.closest(".text-overlay") != null`);
        await session.execute(`const s = document.querySelector(".text-overlay select"); s.value = "24";
          s.dispatchEvent(new Event("change", { bubbles: true })); return 1;`);
        await keys(session, [..."Иван"]);
        await session.clickWhenReady(`document.querySelector('.text-overlay button[type="submit"]')`);
        await session.waitFor(`return document.querySelector('${PAPER} .stamp canvas') !== null && document.querySelector(".text-overlay") === null`);
        const first = await stampInk(session);
        assert.ok(dark(first.color), `typed in the text tool's ink: ${JSON.stringify(first)}`);
        // The tool went off with the stamp made: the colour now in force is the marker's.
        assert.equal(await session.execute(`return document.querySelector(".tools button.active") === null`), true);

        const stamp = await boxOf(session, `${PAPER} .stamp`);
        await doubleClick(session, { x: stamp.left + stamp.width / 2, y: stamp.top + stamp.height / 2 });
        await session.waitFor(`return document.querySelector(".text-overlay textarea")?.value === "Иван"`);
        await keys(session, ["a"], [CTRL]);
        await keys(session, [..."Пётр"]);
        await session.waitFor(`return document.querySelector(".text-overlay textarea").value === "Пётр"`);
        const rewrite = `[...document.querySelectorAll(".text-overlay button")].find((b) => b.textContent === "Переписать")`;
        await session.execute(`${rewrite}.classList.add("e2e-rewrite"); return 1;`);
        const button = await boxOf(session, ".e2e-rewrite");
        await click(session, { x: button.left + button.width / 2, y: button.top + button.height / 2 });
        await session.waitFor(`return document.querySelector(".text-overlay") === null`);
        const second = await session.waitFor(`const c = document.querySelector('${PAPER} .stamp canvas');
          return c && c.width !== ${first.width} && c.width;`);
        const rewritten = await stampInk(session);
        assert.ok(dark(rewritten.color), `the rewritten stamp keeps the dark ink: ${JSON.stringify(rewritten)}`);
        // "Пётр" is about as wide as "Иван" at the same size: the size was kept too.
        assert.ok(Math.abs(second - first.width) < first.width * 0.3, `the same size: ${first.width} -> ${second}`);

        for (const lang of LANGS) {
          if (lang === "en") await switchLanguage(session, "en");
          for (const [width, height] of SIZES) {
            await resize(session, width, height);
            await session.execute(`document.querySelector('${PAPER} .stamp').scrollIntoView({ block: "center" }); return 1;`);
            await session.painted();
            const shot = await screenshot(session, `stamp-retype-${lang}-${width}x${height}`);
            // No marker yellow in the stamp as the screen shows it.
            const box = await boxOf(session, `${PAPER} .stamp`);
            const yellow = yellowPixels(decodePng(readFileSync(shot)), box);
            assert.equal(yellow, 0, `no yellow in the stamp at ${lang} ${width}x${height}`);
          }
        }
        await save(session, target);
      },
      "stamp-retype-failure",
    );
    // The saved page: the stamp's picture is dark ink, with no yellow.
    const png = join(desktop.home, "rewritten-page");
    execFileSync("pdftoppm", ["-png", "-r", "72", "-f", "1", "-l", "1", "-singlefile", target, png]);
    assert.equal(yellowPixels(decodePng(readFileSync(`${png}.png`))), 0, "no yellow on the saved page");
    assert.match(execFileSync("pdftotext", ["-f", "1", "-l", "1", target, "-"]).toString(), /\S/, "the page itself is kept");
  });
});
