// Batch processing in the real window: the panel from the empty screen, the
// test's answers to the open, folder and save dialogs, and the written files
// checked with qpdf and pdfinfo. A broken input is reported while the other
// files are still written; no output replaces an input.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, ROOT } from "./harness.mjs";

const ARTIFACTS = join(ROOT, "build/e2e-artifacts");
let desktop;
let work;

before(async () => {
  desktop = await Desktop.start();
  work = join(desktop.home, "batch");
  mkdirSync(join(work, "in"), { recursive: true });
  for (const name of ["pdflatex-4-pages.pdf", "minimal-document.pdf", "habibi-rotated.pdf"]) {
    copyFileSync(join(FIXTURES, name), join(work, "in", name));
  }
  writeFileSync(join(work, "in", "broken.pdf"), "not a PDF at all\n");
});
after(async () => {
  await desktop?.stop();
});

function qpdfCheck(path) {
  const result = spawnSync("qpdf", ["--check", path], { encoding: "utf8" });
  assert.equal(result.status, 0, `qpdf --check ${path}: ${result.stdout}${result.stderr}`);
}

function pdfinfo(path, ...args) {
  const result = spawnSync("pdfinfo", [...args, path], { encoding: "utf8" });
  assert.equal(result.status, 0, result.stderr);
  return result.stdout;
}

const pages = (path) => Number(/^Pages:\s+(\d+)/m.exec(pdfinfo(path))[1]);
const rotations = (path) => [...pdfinfo(path, "-f", "1", "-l", "99").matchAll(/^Page\s+\d+ rot:\s+(\d+)/gm)].map((m) => Number(m[1]));

async function screenshot(session, name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const png = await session.command("GET", "/screenshot");
  writeFileSync(join(ARTIFACTS, name), Buffer.from(png, "base64"));
}

/** Opens the panel from the empty screen, chooses the files and the action, runs, and waits for the outcome. */
async function runBatch(session, action, option) {
  await session.waitFor(`const b = [...document.querySelectorAll(".link-button")].find((b) => b.textContent.includes("Обработать несколько файлов сразу"));
    if (!b || b.disabled) return false; b.click(); return true;`);
  await session.waitFor(`return !!document.querySelector('[role="dialog"][aria-labelledby] .batch-body')`);
  await session.clickWhenReady(`[...document.querySelectorAll(".batch-body .btn")].find((b) => b.textContent === "Выбрать файлы")`);
  await session.waitFor(`return document.querySelectorAll(".batch-files li").length > 0`);
  await session.clickWhenReady(`document.querySelector('input[name="batch-action"][value="${action}"]')`);
  if (option !== undefined) {
    await session.execute(`const select = document.querySelector(".batch-option select");
      const set = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
      set.call(select, arguments[0]); select.dispatchEvent(new Event("change", { bubbles: true }));`, String(option));
  }
  await session.clickWhenReady(`document.querySelector(".batch-body .btn.primary")`);
  return session.waitFor(`const done = document.querySelector(".batch-done"), error = document.querySelector(".batch-error");
    const busy = !!document.querySelector(".batch-progress");
    return !busy && (done || error) ? { done: done?.textContent ?? "", errors: [...(error?.children ?? [])].map((e) => e.textContent) } : false;`, 60_000);
}

describe("batch processing", () => {
  it("turns, splits and merges several files; a broken one is reported and the rest are written", async () => {
    const input = (name) => join(work, "in", name);
    const files = ["pdflatex-4-pages.pdf", "broken.pdf", "minimal-document.pdf", "habibi-rotated.pdf"].map(input);
    const driver = await desktop.driver();

    // Turn by 90° into the inputs' own folder: nothing there is replaced.
    const before = readFileSync(input("minimal-document.pdf"));
    let session = await driver.session([...files.map((f) => `--automation-open=${f}`), `--automation-folder=${join(work, "in")}`]);
    try {
      const outcome = await runBatch(session, "rotate", 90);
      await screenshot(session, "batch-rotate.png");
      assert.match(outcome.done, /^Готово: 3 файла за \d+\.\d с$/);
      assert.equal(outcome.errors.length, 1);
      assert.match(outcome.errors[0], /^broken\.pdf: /);
    } finally {
      await session.close();
    }
    assert.deepEqual(readFileSync(input("minimal-document.pdf")), before);
    for (const [name, count] of [["pdflatex-4-pages (2).pdf", 4], ["minimal-document (2).pdf", 1], ["habibi-rotated (2).pdf", 4]]) {
      qpdfCheck(input(name));
      assert.equal(pages(input(name)), count, name);
    }
    assert.deepEqual(rotations(input("minimal-document (2).pdf")), [90]);

    // Split into single pages in a folder of their own.
    const split = join(work, "split");
    mkdirSync(split);
    session = await driver.session([...files.map((f) => `--automation-open=${f}`), `--automation-folder=${split}`]);
    try {
      const outcome = await runBatch(session, "split-pages");
      assert.match(outcome.done, /^Готово: 9 файлов/);
    } finally {
      await session.close();
    }
    const written = readdirSync(split).sort();
    assert.deepEqual(written, [
      "habibi-rotated-1.pdf", "habibi-rotated-2.pdf", "habibi-rotated-3.pdf", "habibi-rotated-4.pdf",
      "minimal-document-1.pdf",
      "pdflatex-4-pages-1.pdf", "pdflatex-4-pages-2.pdf", "pdflatex-4-pages-3.pdf", "pdflatex-4-pages-4.pdf",
    ]);
    for (const name of written) {
      qpdfCheck(join(split, name));
      assert.equal(pages(join(split, name)), 1);
    }

    // Merge the good files into one; it opens in a tab.
    const merged = join(work, "merged.pdf");
    const good = files.filter((f) => !f.endsWith("broken.pdf"));
    session = await driver.session([...good.map((f) => `--automation-open=${f}`), `--automation-save-to=${merged}`]);
    try {
      await session.waitFor(`return !!document.querySelector(".link-button")`);
      await session.clickWhenReady(`[...document.querySelectorAll(".link-button")].find((b) => b.textContent.includes("Обработать несколько файлов сразу"))`);
      await session.waitFor(`return !!document.querySelector(".batch-body")`);
      await session.clickWhenReady(`[...document.querySelectorAll(".batch-body .btn")].find((b) => b.textContent === "Выбрать файлы")`);
      await session.waitFor(`return document.querySelectorAll(".batch-files li").length === 3`);
      await screenshot(session, "batch-panel.png");
      await session.clickWhenReady(`document.querySelector(".batch-body .btn.primary")`);
      const state = await session.waitFor(`const error = document.querySelector(".batch-error");
        if (error) return { error: error.textContent };
        const tab = [...document.querySelectorAll(".tab")].find((t) => t.textContent.includes("merged.pdf"));
        return !document.querySelector(".batch-body") && tab ? { tab: true, pages: document.querySelector(".statusbar")?.textContent.includes("9 стр.") } : false;`, 60_000);
      await screenshot(session, "batch-merged.png");
      assert.deepEqual(state, { tab: true, pages: true });
    } finally {
      await session.close();
    }
    assert.ok(existsSync(merged));
    qpdfCheck(merged);
    assert.equal(pages(merged), 9);
  });
});
