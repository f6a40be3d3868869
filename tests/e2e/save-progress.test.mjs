// A long save in the real window tells how far it is: a document of 8,192
// pages (the four-page fixture doubled with qpdf), one page turned and
// saved with Ctrl+S. The save's counts reach the page as events, recorded
// as they arrive (a save may end before the busy veil's two seconds are
// up, so the list, not the veil, is what is checked); where the veil did
// show, it says the count as "k из n". Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, renameSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, FIXTURES, inSession, keys, limit, screenshot, waitForFile } from "./harness.mjs";

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

/** The four-page fixture doubled `times` times into one file of 4 × 2^times pages. */
function bigDocument(times) {
  const path = join(desktop.home, "большой.pdf");
  const next = join(desktop.home, "next.pdf");
  copyFileSync(join(FIXTURES, "pdflatex-4-pages.pdf"), path);
  for (let i = 0; i < times; i++) {
    execFileSync("qpdf", ["--empty", "--pages", path, "1-z", path, "1-z", "--", next]);
    renameSync(next, path);
  }
  return path;
}

// Records every save-progress event the window hands the page, and every
// text the busy veil's step line shows.
const RECORD = `
  const bridge = window.__TAVORIN_BRIDGE__;
  const dispatch = bridge.dispatch;
  window.__saveCounts = [];
  window.__veilSteps = [];
  bridge.dispatch = (event, payload) => {
    if (event === "tavorin://save-progress") window.__saveCounts.push(JSON.parse(payload));
    return dispatch(event, payload);
  };
  new MutationObserver(() => {
    const text = document.querySelector(".progress-veil .progress-step")?.textContent;
    if (text && window.__veilSteps.at(-1) !== text) window.__veilSteps.push(text);
  }).observe(document.body, { subtree: true, childList: true, characterData: true });
  return true;`;

describe("a long save's count", () => {
  it("a save of 8,192 pages tells the pages put together and written, growing up to their number", async () => {
    const pages = 8192;
    const source = bigDocument(11);
    const target = join(desktop.home, "saved.pdf");
    let counts;
    let veil;
    await inSession(
      driver,
      [source, `--automation-save-to=${target}`],
      async (session) => {
        await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`, {
          timeout: limit(60_000),
        });
        await session.waitFor(`return new RegExp("^${pages}\\\\D").test(document.querySelector(".counts")?.textContent ?? "")`);
        await session.execute(RECORD);
        await keys(session, ["]"]); // turn the current page: the tab has something to save
        await session.waitFor(`return /не сохранено/.test(document.querySelector(".statusbar .counts")?.textContent ?? "")`);
        await keys(session, ["s"], [CTRL]);
        await session.waitFor(`return window.__saveCounts.some((c) => c.step === "finishing")`, {
          timeout: limit(120_000),
        });
        await waitForFile(target, { timeout: limit(60_000) });
        await session.waitFor(`return /^Сохранено/.test(document.querySelector(".status-note")?.textContent ?? "")`);
        await screenshot(session, "save-progress-saved");
        counts = await session.execute("return window.__saveCounts");
        veil = await session.execute("return window.__veilSteps");
      },
      "save-progress",
    );

    const steps = [...new Set(counts.map((c) => c.step))];
    assert.deepEqual(steps, ["assembling", "writing", "finishing"]);
    for (const step of ["assembling", "writing"]) {
      const told = counts.filter((c) => c.step === step);
      assert.ok(told.every((c) => c.total === pages), `${step}: every count is of ${pages}`);
      assert.equal(told[0].done, 0, `${step} begins at 0`);
      assert.equal(told.at(-1).done, pages, `${step} ends at ${pages}`);
      told.slice(1).forEach((c, i) => assert.ok(c.done > told[i].done, `${step}: counts grow`));
      // A few a second, never one per page.
      assert.ok(told.length <= 102, `${step}: ${told.length} counts`);
    }
    assert.deepEqual(counts.at(-1), { step: "finishing", done: 0, total: 0 });
    // Whatever the veil showed while the pages were counted said how far they were.
    for (const text of veil.filter((t) => /^(Собираю страницы|Записываю файл)/.test(t))) {
      assert.match(text, /^(Собираю страницы: \d+ из 8192|Записываю файл: \d+ из 8192 стр\.)$/);
    }
    assert.equal(Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [target]).toString())[1]), pages);
    assert.match(execFileSync("qpdf", ["--check", target]).toString(), /No syntax or stream encoding errors found/);
  });
});
