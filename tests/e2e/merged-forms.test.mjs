// Two forms merged into one tab in the real window: a LibreOffice form
// (answered "Alice" and "Bob") and a pdfTeX form. An answer typed in the
// form panel is saved beside the answers the LibreOffice form had, and the
// pdfTeX form's fields stay fields of the saved file; a form merged with a
// copy of itself is saved with the copy's fields renamed, which the save
// report names.
import assert from "node:assert/strict";
import { copyFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { dirname, join } from "node:path";
import { after, before, describe, it } from "node:test";
import { APP, Desktop, FIXTURES, inSession, keys, screenshot, waitForFile } from "./harness.mjs";

const OFFICE = join(FIXTURES, "libreoffice-form.pdf");
const LATEX = join(FIXTURES, "pdflatex-forms.pdf");
const INVOKE = process.env.TAVORIN_INVOKE ?? join(dirname(APP), "tavorin-invoke");
const CTRL = "\uE009";

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

function formFieldsOf(path) {
  const requests = [{ cmd: "open_document", args: { path } }, { cmd: "form_fields", args: { docId: 1 } }];
  const out = execFileSync(INVOKE, { input: requests.map((r) => JSON.stringify(r)).join("\n") + "\n" })
    .toString()
    .trim()
    .split("\n");
  const answer = JSON.parse(out.at(-1));
  assert.ok(answer.ok, `form_fields answered: ${out.at(-1)}`);
  return answer.ok;
}

/** Merges the files the session opened with into one tab and opens the form panel. */
async function mergeAndShowForm(session, pages) {
  const merge = `return [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Объединить в один")`;
  await session.waitFor(`${merge} !== undefined`);
  await session.execute(`${merge}.click(); return 1;`);
  await session.waitFor(`return new RegExp("^${pages}\\\\D").test(document.querySelector(".counts")?.textContent ?? "")`);
  await keys(session, ["\uE00C"]); // Escape: from the page grid back to reading
  await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
  await session.execute(`document.querySelectorAll(".modes button")[1].click(); return 1;`);
  const formButton = `[...document.querySelectorAll(".toolbar button")].find((b) => b.textContent.includes("Форма"))`;
  await session.waitFor(`return ${formButton} !== undefined`);
  await session.execute(`${formButton}.click(); return 1;`);
}

const fieldNames = (session) =>
  session.execute(`return [...document.querySelectorAll(".form-panel .form-field-name")].map((n) => n.textContent)`);

describe("merged forms", () => {
  it("an answer typed after the merge is saved beside both files' own answers and fields", async () => {
    const target = join(desktop.home, "merged-forms.pdf");
    const latex = formFieldsOf(LATEX).map((f) => f.name);
    await inSession(
      driver,
      [OFFICE, LATEX, `--automation-save-to=${target}`],
      async (session) => {
        await mergeAndShowForm(session, 2);
        const input = `[...document.querySelectorAll(".form-panel .form-field")].find((f) => f.querySelector(".form-field-name")?.textContent === "Last Name")?.querySelector("input.form-input")`;
        await session.waitFor(`return ${input} != null`);
        // Type into the text field like a person; Enter leaves it.
        await session.execute(`${input}.focus(); return 1;`);
        await session.waitFor(`return document.activeElement === ${input}`);
        await keys(session, [..."Petrova", "\uE007"]);
        await session.waitFor(`return ${input}.value === "Petrova"`);
        await screenshot(session, "merged-forms-panel");
        await keys(session, ["s"], [CTRL]);
        await waitForFile(target, { session });
        assert.deepEqual(await session.execute(`return window.__errors ?? []`), []);
      },
      "merged-forms-failed",
    );
    execFileSync("qpdf", ["--check", target]);
    const saved = formFieldsOf(target);
    const values = new Map(saved.map((f) => [f.name, f.value]));
    assert.equal(values.get("Last Name"), "Petrova");
    assert.equal(values.get("First Name"), "Alice");
    assert.equal(values.get("First Name_2"), "Bob");
    for (const name of latex) assert.ok(values.has(name), `the pdfTeX form's field ${name} is in the saved file`);
    assert.ok(saved.filter((f) => latex.includes(f.name)).every((f) => f.page === 1));
  });

  it("a form merged with a copy of itself is saved with the copy's fields renamed, and the save report says so", async () => {
    const first = join(desktop.home, "form-a.pdf");
    const second = join(desktop.home, "form-b.pdf");
    copyFileSync(LATEX, first);
    copyFileSync(LATEX, second);
    const target = join(desktop.home, "form-twice.pdf");
    await inSession(
      driver,
      [first, second, `--automation-save-to=${target}`],
      async (session) => {
        await mergeAndShowForm(session, 2);
        await keys(session, ["s"], [CTRL]);
        await waitForFile(target, { session });
        await session.waitFor(
          `return /переименованы совпавшие поля \\(\\d+\\): «Name» → «Name\\+1»/.test(document.querySelector(".status-note")?.textContent ?? "")`,
          30_000,
        );
        await screenshot(session, "merged-forms-renamed");
      },
      "merged-forms-renamed-failed",
    );
    const names = formFieldsOf(target).map((f) => f.name);
    assert.equal(new Set(names).size, names.length, `distinct names: ${names}`);
  });
});
