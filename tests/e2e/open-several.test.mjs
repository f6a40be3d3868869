// End-to-end test of opening several files at once in the real application:
// "Выбрать файлы" on the empty screen is answered with a broken PDF and a
// password-protected one, to be merged into one tab. The broken file stays
// listed with its name and why while the locked one asks for its password;
// the locked one then opens as the tab's own document (nothing unsaved,
// nothing to undo), and the window closes without asking about unsaved work.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, ENTER, FIXTURES, inSession, keys, screenshot, waitFor } from "./harness.mjs";
import { click, LANGS, resize, SIZES, switchLanguage, word } from "./windowFit.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const LOCKED = join(FIXTURES, "libreoffice-writer-password.pdf");
const PASSWORD = "openpassword";

let desktop;
let driver;
let broken;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
  // A real document cut short, as an interrupted download leaves it.
  broken = join(desktop.home, "broken.pdf");
  writeFileSync(broken, readFileSync(join(FIXTURES, "minimal-document.pdf")).subarray(0, 600));
});
after(async () => {
  await desktop?.stop();
});

const BROKEN_LINE = {
  ru: "broken.pdf: Файл повреждён или не является PDF. Проверьте, что это PDF-файл и что он скачан или скопирован целиком.",
  en: "broken.pdf: The file is damaged or is not a PDF. Check that it is a PDF file and that it was downloaded or copied whole.",
};

const failures = (session) =>
  session.execute(`return [...document.querySelectorAll(".open-failed li")].map((li) => li.textContent)`);

/** What shows whether the tab holds unsaved work: the Save and Revert buttons, the counts, undo. */
const unsavedSigns = (session) =>
  session.execute(`const files = [...document.querySelectorAll(".head-files button")].map((b) => b.textContent.trim());
    const undo = document.querySelector('.head-files button[aria-label="Отменить"], .head-files button[aria-label="Undo"]');
    return { save: files.some((t) => /^(Сохранить|Save)/.test(t)), revert: files.some((t) => /^(Вернуть как было|Revert)/.test(t)),
      counts: document.querySelector(".statusbar .counts")?.textContent ?? "", undo: undo?.disabled ?? null };`);

describe("opening several files at once", () => {
  it("lists the broken one until dismissed, and opens the locked one as the document itself", async () => {
    await inSession(
      driver,
      [`--automation-open=${broken}`, `--automation-open=${LOCKED}`],
      async (session) => {
        await session.waitFor(`return document.querySelector(".drop .btn")?.disabled === false`);
        await click(session, ".drop .btn");
        // Several files: the question the empty screen's note promises, answered "together".
        await session.waitFor(`return document.querySelector(".drop-choice-overlay button.primary") !== null`);
        await click(session, ".drop-choice-overlay button.primary");
        await session.waitFor(`return document.querySelector(".password")?.textContent.includes("libreoffice-writer-password.pdf")`, {
          what: "the password question of the locked file",
        });
        assert.deepEqual(await failures(session), [BROKEN_LINE.ru]);
        await screenshot(session, "open-several-asking");

        // The password typed and Enter pressed: the broken file's line is still there afterwards.
        const field = await session.command("POST", "/element", { using: "css selector", value: ".password input" });
        await session.command("POST", `/element/${field[ELEMENT]}/value`, { text: PASSWORD });
        await keys(session, [ENTER]);
        await session.waitFor(`return document.querySelector(".password") === null && document.querySelector(".statusbar .counts") !== null`, {
          what: "the locked document to open",
        });
        assert.deepEqual(await failures(session), [BROKEN_LINE.ru]);
        const signs = await unsavedSigns(session);
        assert.deepEqual({ ...signs, counts: undefined }, { save: false, revert: false, counts: undefined, undo: true });
        assert.ok(!signs.counts.includes("не сохранено"), signs.counts);
        const status = await session.execute(`return document.querySelector(".statusbar .status-note")?.textContent ?? ""`);
        assert.match(status, /^libreoffice-writer-password\.pdf: \d+ стр\./);

        for (const lang of LANGS) {
          if (lang === "en") await switchLanguage(session, "en");
          await session.waitFor(`return document.querySelector(".open-failed li")?.textContent === ${JSON.stringify(BROKEN_LINE[lang])}`);
          for (const [width, height] of SIZES) {
            await resize(session, width, height);
            const bar = await session.execute(`const r = document.querySelector(".open-failed").getBoundingClientRect();
              return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };`);
            assert.ok(bar.left >= 0 && bar.right <= width && bar.bottom <= height, `the list is on screen at ${width}x${height}`);
            await screenshot(session, `open-several-${lang}-${width}x${height}`);
          }
        }

        // Dismissed with its "×"; then the window closes without a question about unsaved work.
        await click(session, `.open-failed button[aria-label="${word("en", "Закрыть", "Close")}"]`);
        await session.waitFor(`return document.querySelector(".open-failed") === null`);
        assert.equal(desktop.closeWindow("libreoffice-writer-password.pdf — TavorinPDF"), true, "the title carries no unsaved mark");
        await waitFor(async () => (await session.command("GET", "/window/handles").catch(() => [])).length === 0, {
          what: "the window to close without asking",
          session,
        });
      },
      "open-several-failure",
    );
  });
});
