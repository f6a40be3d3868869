// Pages that cannot be drawn, in the real window at both sizes and in both
// languages: a page under a page tree nested deeper than the engine follows
// says on the screen that it could not be shown and why, and the status line
// names the file and the page. Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, screenshot } from "./harness.mjs";
import { failureShown } from "./pageFailure.mjs";
import { resize, SIZES, switchLanguage } from "./windowFit.mjs";

const DEEP = join(FIXTURES, "deep-page-tree.pdf");

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

describe("pages that cannot be drawn", () => {
  for (const [width, height] of SIZES) {
    it(`at ${width} x ${height}: a page under a too deep page tree says so, in Russian and English`, async () => {
      const session = await driver.session([DEEP]);
      try {
        await resize(session, width, height);
        for (const lang of ["ru", "en"]) {
          await switchLanguage(session, lang);
          const shown = await failureShown(session, lang, "deep-page-tree.pdf");
          assert.match(shown.page, lang === "en" ? /damaged/ : /повреждена/, `the reason is given: ${shown.page}`);
          await screenshot(session, `unreadable-deep-${width}-${lang}`);
        }
      } finally {
        await session.close();
      }
    });

  }
});
