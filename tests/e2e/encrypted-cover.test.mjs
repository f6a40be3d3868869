// A cover on a password-protected LibreOffice document, in the real window:
// the document opened with its password, one word covered and the file
// saved, the saved file (read with the same password) has lost that word
// and kept every other word of the page.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import {
  Desktop,
  ENTER,
  FIXTURES,
  inSession,
  keys,
  screenshot,
} from "./harness.mjs";
import { drag, popplerWords as popplerWordsOf, pressButton, save } from "./pageActions.mjs";
import { resize, SIZES, switchLanguage } from "./windowFit.mjs";

const LOCKED = join(FIXTURES, "libreoffice-writer-password.pdf");
const PASSWORD = "openpassword";
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const PAPER = `.page-cell[data-page="1"] .page-paper`;

/** Page 1's words as poppler reads them with the password. */
const popplerWords = (path) => {
  const { widthPt: width, words } = popplerWordsOf(path, { password: PASSWORD });
  return { width, words };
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

describe("a cover on a password-protected document", () => {
  const source = popplerWords(LOCKED);
  // A word of the first line, not the first or the last of it.
  const covered = source.words.find((w) => w.text === "consetetur");

  SIZES.forEach(([width, height], n) => {
    const lang = n === 0 ? "ru" : "en";
    it(`at ${width} x ${height} (${lang}): takes the covered word only`, async () => {
      assert.ok(covered, "the fixture has the word");
      const target = join(desktop.home, `encrypted-cover-${width}.pdf`);
      await inSession(
        driver,
        [LOCKED, `--automation-save-to=${target}`],
        async (session) => {
          await resize(session, width, height);
          await session.waitFor(
            `return document.querySelector(".password input") !== null`,
            { what: "the password question" },
          );
          const field = await session.command("POST", "/element", {
            using: "css selector",
            value: ".password input",
          });
          await session.command("POST", `/element/${field[ELEMENT]}/value`, {
            text: PASSWORD,
          });
          await keys(session, [ENTER]);
          await session.waitFor(
            `return document.querySelector('${PAPER}:not(.busy)') !== null`,
            { what: "the document opened and drawn" },
          );
          await session.clickWhenReady(
            `document.querySelectorAll(".modes button")[1]`,
          );
          await session.waitFor(
            `return document.querySelector(".tool-settings") !== null`,
          );
          await pressButton(session, "Замазка —");
          await switchLanguage(session, lang);
          await session.execute(
            `document.querySelector(".page-scroll").scrollTop = 0; return 1;`,
          );
          const paper = await session.execute(
            `const e = document.querySelector(arguments[0]); const r = e.getBoundingClientRect();
             return { left: r.left + e.clientLeft, top: r.top + e.clientTop, width: r.width - 2 * e.clientLeft };`,
            PAPER,
          );
          const scale = paper.width / source.width;
          // A little larger than the word, well clear of its neighbours.
          const at = (x, y) => ({
            x: paper.left + x * scale,
            y: paper.top + y * scale,
          });
          await drag(
            session,
            at(covered.x0 - 0.5, covered.y0 - 1),
            at(covered.x1 + 0.5, covered.y1 + 1),
          );
          await session.waitFor(
            `return document.querySelector('${PAPER} .markup[data-kind="cover"]') !== null`,
            { what: "the cover drawn" },
          );
          await screenshot(session, `encrypted-cover-${width}-${lang}`);
          await save(session, target);
        },
        `encrypted-cover-failed-${width}`,
      );
      execFileSync("qpdf", [`--password=${PASSWORD}`, "--check", target]);
      const after = popplerWords(target).words.map((w) => w.text);
      const kept = source.words.map((w) => w.text);
      kept.splice(kept.indexOf("consetetur"), 1);
      assert.deepEqual(
        after,
        kept,
        "the covered word is taken, every other word of the page kept",
      );
    });
  });
});
