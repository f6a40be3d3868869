// A page the engine would take over a minute to draw, in the real window:
// its drawing is stopped at the time limit and the page says so in Russian
// and English, and the next page is drawn (the engine is not held).
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, ENTER, FIXTURES, inSession, keys } from "./harness.mjs";
import { failureShown } from "./pageFailure.mjs";
import { switchLanguage } from "./windowFit.mjs";

const SLOW = join(FIXTURES, "slow-dashes.pdf");

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

describe("a page past the drawing time limit", () => {
  it("says it takes too long to draw, and the next page is drawn", async () => {
    await inSession(driver, [SLOW], async (session) => {
      const ru = await failureShown(session, "ru", "slow-dashes.pdf");
      assert.match(ru.page, /страница 1 рисуется дольше 10 с/, ru.page);
      await switchLanguage(session, "en");
      const en = await failureShown(session, "en", "slow-dashes.pdf");
      assert.match(en.page, /page 1 takes longer than 10 s to draw/, en.page);
      await session.execute(`const field = document.querySelector(".page-input"); field.focus(); field.select();`);
      await keys(session, ["2", ENTER]);
      await session.waitFor(`return document.querySelector('.page-cell[data-page="2"] .page-paper:not(.busy)') !== null`, {
        what: "page 2 drawn",
      });
    }, "slow-page-failure");
  });
});
