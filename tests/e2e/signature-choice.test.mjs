// The signature popover in the real window: its hints agree (a photo is
// enough, no call for a PNG with a transparent background), a signature just
// loaded from a photo is chosen, a click on it as the hint says keeps it
// chosen, and the next click on the page places it. In both languages, at
// both window sizes.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, ESCAPE, FIXTURES, inSession, keys, screenshot } from "./harness.mjs";
import { boxOf, chooseFile, click, pressButton } from "./pageActions.mjs";
import { png, signaturePhoto } from "./signatureFixtures.mjs";
import { LANGS, resize, SIZES, switchLanguage, word } from "./windowFit.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const PHOTO_HINT = {
  ru: "Годится и снимок росчерка на бумаге: программа вырежет подпись из фона сама.",
  en: "A photo of a signature on paper works too: the program cuts the signature out of the background itself.",
};
const PLACE_HINT = {
  ru: "Выберите подпись и щёлкните по странице, чтобы поставить её.",
  en: "Choose a signature and click the page to place it.",
};

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

const hints = (session) => session.execute(`return [...document.querySelectorAll(".sig-panel .sig-hint")].map((p) => p.textContent)`);
const library = (lang) => word(lang, "Библиотека подписей", "Signature library");

describe("choosing a signature", () => {
  it("the hints agree, and a click on the chosen signature keeps it chosen for the page", async () => {
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        const paper = `.page-cell[data-page="1"] .page-paper`;
        await session.waitFor(`return document.querySelector('${paper}:not(.busy)') !== null`);
        await session.clickWhenReady(`document.querySelectorAll(".modes button")[1]`);
        await session.waitFor(`return document.querySelector(".tool-settings") !== null`);
        await pressButton(session, library("ru"));
        await session.waitFor(`return document.querySelector(".sig-panel") !== null`);
        assert.deepEqual(await hints(session), [PHOTO_HINT.ru], "with no signature: only the hint that a photo will do");
        await screenshot(session, "signature-choice-empty");

        await chooseFile(session, ".sig-panel input[type=file]", "росчерк.png", signaturePhoto(), "image/png");
        await session.waitFor(`return document.querySelector(".sig-item.active") !== null`);
        assert.deepEqual(await hints(session), [PHOTO_HINT.ru, PLACE_HINT.ru]);
        // The hint says: choose a signature, then click the page. The click on the chosen one keeps it chosen.
        const item = await boxOf(session, ".sig-item");
        await click(session, { x: item.left + item.width / 2, y: item.top + item.height / 2 });
        // Choosing puts the popover away; the page waits for the click that places the signature.
        await session.waitFor(`return document.querySelector(".sig-panel") === null && document.querySelector('${paper}.placing') !== null`, {
          what: "the signature still chosen after a click on it",
        });
        await pressButton(session, library("ru"));
        await session.waitFor(`return document.querySelector(".sig-item")?.getAttribute("aria-pressed") === "true"`);

        for (const lang of LANGS) {
          if (lang === "en") {
            await resize(session, 1240, 860);
            await switchLanguage(session, "en");
            await pressButton(session, library("en"));
            await session.waitFor(`return document.querySelector(".sig-panel") !== null`);
          }
          assert.deepEqual(await hints(session), [PHOTO_HINT[lang], PLACE_HINT[lang]]);
          for (const [width, height] of SIZES) {
            await resize(session, width, height);
            await screenshot(session, `signature-choice-${lang}-${width}x${height}`);
          }
          if (lang === "ru") {
            // The popover closes with Escape; the choice stays for the page.
            await keys(session, [ESCAPE]);
            await session.waitFor(`return document.querySelector(".sig-panel") === null`);
          }
        }
        await keys(session, [ESCAPE]);
        await session.waitFor(`return document.querySelector(".sig-panel") === null`);
        await resize(session, 1240, 860);
        const page = await boxOf(session, paper);
        await click(session, { x: page.left + page.width / 2, y: Math.max(page.top, 0) + 250 });
        await session.waitFor(`return document.querySelector('${paper} .stamp canvas') !== null`, {
          what: "the chosen signature placed by the click on the page",
        });
      },
      "signature-choice-failure",
    );
  });

  it("a photo of a signature on grey paper leaves no haze of the paper in the stamp", async () => {
    // Grey paper lit unevenly with the sensor's grain (a fixed pseudo-random
    // sequence, summed to a bell shape), and a ring of ink with soft edges.
    const width = 800, height = 420;
    let seed = 20261216;
    const uniform = () => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 8) / 16777216;
    const grain = () => (uniform() + uniform() + uniform() + uniform() - 2) * 12;
    const photo = png(width, height, (x, y) => {
      const paper = 158 + 18 * Math.cos((3 * x) / width) - (12 * y) / height + grain();
      const ink = Math.min(1, Math.max(0, 3.5 - Math.abs(Math.hypot(x - 400, y - 210) - 150)));
      return [paper, paper - 3, paper - 9].map((v, c) => Math.round(Math.min(255, Math.max(0, v * (1 - ink) + [38, 44, 92][c] * ink))));
    });
    await inSession(
      driver,
      [FOUR],
      async (session) => {
        const paper = `.page-cell[data-page="1"] .page-paper`;
        await session.waitFor(`return document.querySelector('${paper}:not(.busy)') !== null`);
        // The test before this one leaves the window in English, and the language is kept between runs.
        await switchLanguage(session, "ru");
        await session.clickWhenReady(`document.querySelectorAll(".modes button")[1]`);
        await session.waitFor(`return document.querySelector(".tool-settings") !== null`);
        await pressButton(session, library("ru"));
        await session.waitFor(`return document.querySelector(".sig-panel input[type=file]") !== null`);
        await chooseFile(session, ".sig-panel input[type=file]", "на-сером.png", photo, "image/png");
        await session.waitFor(`return document.querySelector(".sig-item.active canvas") !== null`);
        // The corners of the cut-out lie on bare paper, well away from the ring: nothing of them may show.
        const corners = await session.execute(`const c = document.querySelector(".sig-item.active canvas");
          const { data } = c.getContext("2d").getImageData(0, 0, c.width, c.height);
          const side = Math.floor(Math.min(c.width, c.height) / 10);
          let seen = 0, strongest = 0;
          for (const [x0, y0] of [[0, 0], [c.width - side, 0], [0, c.height - side], [c.width - side, c.height - side]])
            for (let y = y0; y < y0 + side; y++) for (let x = x0; x < x0 + side; x++) {
              const a = data[(y * c.width + x) * 4 + 3]; if (a > 0) seen++; strongest = Math.max(strongest, a);
            }
          let ring = 0; const row = Math.floor(c.height / 2);
          for (let x = 0; x < c.width; x++) if (data[(row * c.width + x) * 4 + 3] >= 200) ring++;
          return { seen, strongest, ring, size: [c.width, c.height] };`);
        assert.equal(corners.seen, 0, `the paper is fully transparent: ${JSON.stringify(corners)}`);
        assert.ok(corners.ring >= 6, `the ring's ink is kept: ${JSON.stringify(corners)}`);
        await keys(session, [ESCAPE]);
        await session.waitFor(`return document.querySelector(".sig-panel") === null`);
        const page = await boxOf(session, paper);
        await click(session, { x: page.left + page.width / 2, y: Math.max(page.top, 0) + 250 });
        await session.waitFor(`return document.querySelector('${paper} .stamp canvas') !== null`);
        await screenshot(session, "signature-grey-paper-placed");
      },
      "signature-grey-paper-failure",
    );
  });
});
