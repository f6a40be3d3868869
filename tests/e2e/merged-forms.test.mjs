// Two forms merged into one tab in the real window: a LibreOffice form
// (answered "Alice" and "Bob") and a pdfTeX form. The form panel lists the
// fields of both, each document's under its name; answers typed into a
// field of each are saved beside the answers the LibreOffice form had, and
// the pdfTeX form's fields stay fields of the saved file; a form merged with
// a copy of itself is saved with the copy's fields renamed, which the save
// report names, each copy's field keeping the answer typed into it.
import assert from "node:assert/strict";
import { copyFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, FIXTURES, inSession, keys, screenshot, waitForFile } from "./harness.mjs";
import { askEngine } from "./engine.mjs";

const OFFICE = join(FIXTURES, "libreoffice-form.pdf");
const LATEX = join(FIXTURES, "pdflatex-forms.pdf");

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
  return askEngine(requests).at(-1);
}

/** Merges the files the session opened with into one tab and opens the form panel. */
async function mergeAndShowForm(session, pages) {
  const merge = `return [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Объединить в один")`;
  await session.waitFor(`${merge} !== undefined`);
  await session.execute(`${merge}.click(); return 1;`);
  await session.waitFor(`return new RegExp("^${pages}\\\\D").test(document.querySelector(".counts")?.textContent ?? "")`);
  await keys(session, ["\uE00C"]); // Escape: from the page grid back to reading
  await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
  await session.clickWhenReady(`document.querySelectorAll(".modes button")[1]`);
  const formButton = `[...document.querySelectorAll(".toolbar button")].find((b) => b.textContent.includes("Форма"))`;
  await session.waitFor(`return ${formButton} !== undefined`);
  await session.clickWhenReady(`${formButton}`);
}

const fieldNames = (session) =>
  session.execute(`return [...document.querySelectorAll(".form-panel .form-field-name")].map((n) => n.textContent)`);

/** The text input of the `nth` (0-based) listed field named `name`. */
const fieldInput = (name, nth = 0) =>
  `[...document.querySelectorAll(".form-panel .form-field")].filter((f) => f.querySelector(".form-field-name")?.textContent === ${JSON.stringify(name)})[${nth}]?.querySelector("input.form-input")`;

/** Types `text` into a field's input like a person; Enter leaves it. */
async function typeInto(session, input, text) {
  await session.waitFor(`return ${input} != null`);
  await session.execute(`${input}.scrollIntoView({ block: "center" }); ${input}.focus(); return 1;`);
  await session.waitFor(`return document.activeElement === ${input}`);
  await keys(session, [...text, "\uE007"]);
  await session.waitFor(`return ${input}.value === ${JSON.stringify(text)} && document.activeElement !== ${input}`);
}

/** What qpdf reads as each field's value, by full name (its JSON marks text strings "u:"). */
function qpdfValues(path) {
  const read = JSON.parse(execFileSync("qpdf", ["--json", "--json-key=acroform", path]).toString());
  return new Map(read.acroform.fields.map((f) => [f.fullname, String(f.value).replace(/^u:/, "")]));
}

/** `qpdf --check` of a saved file: no warning, nothing unreachable. */
function checkedClean(path) {
  const said = execFileSync("qpdf", ["--check", path], { encoding: "utf8" });
  assert.doesNotMatch(said, /WARNING|not reachable/i, said);
}

describe("merged forms", () => {
  it("the panel lists both forms' fields; an answer typed into each is saved into its own form", async () => {
    const target = join(desktop.home, "merged-forms.pdf");
    const latex = formFieldsOf(LATEX).map((f) => f.name);
    await inSession(
      driver,
      [OFFICE, LATEX, `--automation-save-to=${target}`],
      async (session) => {
        await mergeAndShowForm(session, 2);
        await session.waitFor(`return ${fieldInput("Name")} != null`);
        // Every field of both documents, each document's under its name.
        const names = await fieldNames(session);
        for (const name of ["Last Name", "First Name", "Name", "Check", "Submit"]) {
          assert.ok(names.includes(name), `${name} is listed: ${names}`);
        }
        const files = await session.execute(
          `return [...document.querySelectorAll(".form-panel .form-file")].map((n) => n.textContent)`,
        );
        assert.deepEqual(files, ["libreoffice-form.pdf", "pdflatex-forms.pdf"]);
        await typeInto(session, fieldInput("Last Name"), "Petrova");
        await typeInto(session, fieldInput("Name"), "Ivanov");
        const box = `[...document.querySelectorAll(".form-panel .form-field")].find((f) => f.querySelector(".form-field-name")?.textContent === "Check")?.querySelector("input[type=checkbox]")`;
        await session.clickWhenReady(`${box}`);
        await session.waitFor(`return ${box}.checked`);
        assert.match(
          await session.execute(`return document.querySelector(".form-summary")?.textContent ?? ""`),
          /^Заполнено 5 из \d+/,
        );
        await session.painted();
        await screenshot(session, "merged-forms-panel");
        await keys(session, ["s"], [CTRL]);
        await waitForFile(target, { session });
        assert.deepEqual(await session.execute(`return window.__errors ?? []`), []);
      },
      "merged-forms-failed",
    );
    checkedClean(target);
    const saved = formFieldsOf(target);
    const values = new Map(saved.map((f) => [f.name, f.value]));
    assert.equal(values.get("Last Name"), "Petrova");
    assert.equal(values.get("Name"), "Ivanov");
    assert.equal(values.get("Check"), "да");
    assert.equal(values.get("First Name"), "Alice");
    assert.equal(values.get("First Name_2"), "Bob");
    for (const name of latex) assert.ok(values.has(name), `the pdfTeX form's field ${name} is in the saved file`);
    assert.ok(saved.filter((f) => latex.includes(f.name)).every((f) => f.page === 1));
    const byQpdf = qpdfValues(target);
    assert.equal(byQpdf.get("Last Name"), "Petrova");
    assert.equal(byQpdf.get("Name"), "Ivanov");
    const text = execFileSync("pdftotext", ["-layout", target, "-"]).toString();
    assert.match(text, /Petrova/);
    assert.match(text, /Ivanov/);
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
        // One name in both copies: each keeps the answer typed into it.
        await typeInto(session, fieldInput("Name", 0), "Anna");
        await typeInto(session, fieldInput("Name", 1), "Boris");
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
    checkedClean(target);
    const saved = formFieldsOf(target);
    const names = saved.map((f) => f.name);
    assert.equal(new Set(names).size, names.length, `distinct names: ${names}`);
    const values = new Map(saved.map((f) => [f.name, f.value]));
    assert.equal(values.get("Name"), "Anna");
    assert.equal(values.get("Name+1"), "Boris");
    const text = execFileSync("pdftotext", ["-layout", target, "-"]).toString();
    assert.match(text, /Anna/);
    assert.match(text, /Boris/);
  });
});
