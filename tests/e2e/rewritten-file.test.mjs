// A file another program rewrites in place while it is open, in the real
// window at both sizes and in both languages: its pages are not drawn from
// the new bytes; each says it could not be shown and why, and the status line
// names the file. Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { copyFileSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, keys, screenshot } from "./harness.mjs";
import { failureShown } from "./pageFailure.mjs";
import { resize, SIZES, switchLanguage } from "./windowFit.mjs";

const MANUAL = join(FIXTURES, "gnuplot-manual-pages.pdf");
const OTHER = join(FIXTURES, "pdflatex-4-pages.pdf");

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

describe("a file rewritten in place while open", () => {
  for (const [width, height] of SIZES) {
    it(`at ${width} x ${height}: a file rewritten in place while open is not drawn as something else`, async () => {
      const path = join(desktop.home, "rewritten.pdf");
      copyFileSync(MANUAL, path);
      const session = await driver.session([path]);
      try {
        await resize(session, width, height);
        await session.waitFor(`return document.querySelector('.page-cell[data-page="1"] .page-paper:not(.busy)') !== null`);
        // Another program writes other bytes into the same file (truncated and written, same inode).
        writeFileSync(path, readFileSync(OTHER));
        for (const lang of ["ru", "en"]) {
          await switchLanguage(session, lang);
          // Zoomed in by the keys: the page is asked for anew, at the new size.
          await session.execute(`document.querySelector(".page-scroll").focus(); return 1;`);
          await keys(session, ["+"]);
          const shown = await failureShown(session, lang, "rewritten.pdf");
          assert.match(shown.page, lang === "en" ? /another program changed “rewritten\.pdf”/ : /изменила другая программа/);
          await screenshot(session, `unreadable-rewritten-${width}-${lang}`);
          await keys(session, ["0"]); // back to the whole page
        }
      } finally {
        await session.close();
      }
    });
  }
});
