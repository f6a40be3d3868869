// End-to-end tests of the roads a tab saves and prints by, in the real
// application: the test-only switches that answer the save and folder
// dialogs, the print facility (a private file, GTK printing to the
// print-to-file printer, the file removed afterwards), and pages reordered,
// thinned and turned (as a plan of two documents, and by hand in the page
// grid) and saved, checked by qpdf and poppler.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { assemblePdf } from "./signatureFixtures.mjs";
import { childProcesses, Desktop, ended, FIXTURES, inSession, keys, pointer, processStat, ROOT, screenshot, waitFor, waitForFile } from "./harness.mjs";

const FOUR = join(FIXTURES, "pdflatex-4-pages.pdf");
const ONE = join(FIXTURES, "minimal-document.pdf");
// The first words of each fixture page, as pdftotext reads them.
const FOUR_PAGES = ["Hello, here is", "information. Really?", "you information about", "in of the original"];
const ONE_PAGE = "Lorem ipsum";

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

const withSession = (args, test) => inSession(driver, args, test);

const invoke = (session, command, args = {}) =>
  session.run("return await window.__TAVORIN__.invoke(arguments[0], arguments[1]);", command, args);

const pageText = (file, page) => execFileSync("pdftotext", ["-f", `${page}`, "-l", `${page}`, file, "-"]).toString().trim();
const pageCount = (file) => Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [file]).toString())[1]);
const pageSizes = (file) =>
  execFileSync("pdfinfo", ["-f", "1", "-l", "99", file])
    .toString()
    .split("\n")
    .filter((line) => /^Page\s+\d+ size/.test(line))
    .map((line) => (/([\d.]+) x ([\d.]+)/.exec(line) ?? []).slice(1).map(Number));
const qpdfCheck = (file) => execFileSync("qpdf", ["--check", file]).toString();

/** The print facility's private folders; each goes once its job is done. */
const printFolders = () => readdirSync(desktop.home).filter((name) => name.startsWith("tavorin-print-"));
const printFoldersGone = () => waitFor(() => printFolders().length === 0, { what: "the print folders to be removed" });

/** The application processes WebDriver started on this test's display. */
const applicationPids = () =>
  desktop.children
    .filter((child) => child.spawnfile === "WebKitWebDriver")
    .flatMap((child) => childProcesses(child.pid))
    .filter((pid) => !ended(pid) && processStat(pid)?.command === "tavorin");

/** A point of the page grid's cell at `position`: across its picture at `across` (0..1), half-way down. */
const paperPoint = (session, position, across) =>
  session.execute(
    `const r = document.querySelector('.page-grid .cell[data-position="' + arguments[0] + '"] .cell-paper').getBoundingClientRect();
     return [Math.round(r.left + r.width * arguments[1]), Math.round(r.top + r.height / 2)];`,
    position,
    across,
  );

async function clickPaper(session, position) {
  const [x, y] = await paperPoint(session, position, 0.5);
  await pointer(session, [
    { type: "pointerMove", duration: 0, x, y },
    { type: "pointerDown", button: 0 },
    { type: "pointerUp", button: 0 },
  ]);
}

describe("saving", () => {
  it("under automation the save and folder dialogs answer the given paths", async () => {
    const target = join(desktop.home, "ответ.pdf");
    await withSession([`--automation-save-to=${target}`, `--automation-folder=${desktop.home}`], async (session) => {
      assert.equal(await invoke(session, "plugin:dialog|save", { options: { defaultPath: "x-edited.pdf" } }), target);
      assert.equal(await invoke(session, "plugin:dialog|open", { options: { directory: true } }), desktop.home);
      assert.equal(await invoke(session, "plugin:fs|exists", { path: target }), false);
      assert.equal(await invoke(session, "plugin:fs|exists", { path: FOUR }), true);
    });
  });

  it("two documents in one plan, reordered, thinned and turned, are saved page by page", async () => {
    const target = join(desktop.home, "two-documents.pdf");
    await withSession([`--automation-save-to=${target}`], async (session) => {
      const four = await invoke(session, "open_document", { path: FOUR, password: null });
      const one = await invoke(session, "open_document", { path: ONE, password: null });
      // What the tab sends after: append the second document, move its page to
      // the front, delete page 2 of the first, turn the last page a quarter.
      const plan = {
        pages: [
          { source: one.docId, pageIndex: 0, rotationDeg: 0 },
          { source: four.docId, pageIndex: 0, rotationDeg: 0 },
          { source: four.docId, pageIndex: 2, rotationDeg: 0 },
          { source: four.docId, pageIndex: 3, rotationDeg: 90 },
        ],
        stamps: [], markups: [], objects: [], annotations: [], fills: [], inks: [], callouts: [],
        numbering: null, crop: null,
      };
      const path = await invoke(session, "plugin:dialog|save", { options: { defaultPath: "x-edited.pdf" } });
      const saved = await invoke(session, "apply_plan", { plan, path });
      assert.equal(saved.pageCount, 4);
    });
    assert.match(qpdfCheck(target), /No syntax or stream encoding errors found/);
    assert.equal(pageCount(target), 4);
    assert.ok(pageText(target, 1).startsWith(ONE_PAGE));
    assert.ok(pageText(target, 2).startsWith(FOUR_PAGES[0]));
    assert.ok(pageText(target, 3).startsWith(FOUR_PAGES[2]));
    assert.ok(pageText(target, 4).includes("original"));
    assert.match(execFileSync("pdfinfo", ["-f", "4", "-l", "4", target]).toString(), /Page\s+4 rot:\s+90/);
  });

  it("through the window: two files merged into one tab, the first page turned, saved with Ctrl+S and printed with Ctrl+P", async () => {
    const target = join(desktop.home, "merged.pdf");
    const printed = join(desktop.home, "merged-printed.pdf");
    await withSession([FOUR, ONE, `--automation-save-to=${target}`, `--automation-print-to=${printed}`], async (session) => {
      const merge = `return [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Объединить в один")`;
      await session.waitFor(`${merge} !== undefined`);
      await session.execute(`${merge}.click()`);
      await session.waitFor(`return /^5\\D/.test(document.querySelector(".counts")?.textContent ?? "")`);
      await keys(session, ["\uE00C"]); // Escape: back to reading
      await keys(session, ["]"]); // turn the current page
      await keys(session, ["s"], ["\uE009"]);
      await waitForFile(target);
      await keys(session, ["p"], ["\uE009"]);
      await waitForFile(printed);
    });
    if (!existsSync(target)) return;
    assert.match(qpdfCheck(target), /No syntax or stream encoding errors found/);
    assert.equal(pageCount(target), 5);
    FOUR_PAGES.forEach((start, i) => assert.ok(pageText(target, i + 1).startsWith(start), `page ${i + 1}`));
    assert.ok(pageText(target, 5).startsWith(ONE_PAGE));
    assert.match(execFileSync("pdfinfo", ["-f", "1", "-l", "1", target]).toString(), /Page\s+1 rot:\s+90/);
    assert.equal(pageCount(printed), 5);
  });

  it("through the page grid: the last page dragged to the front, one deleted, one turned, saved with Ctrl+S", async () => {
    const target = join(desktop.home, "grid.pdf");
    await withSession([FOUR, `--automation-save-to=${target}`], async (session) => {
      await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`);
      await session.clickWhenReady(`[...document.querySelectorAll(".modes button")].find((b) => b.textContent.trim() === "Страницы")`);
      await session.waitFor(`return document.querySelectorAll(".page-grid .cell").length === 4`);
      const cells = () => session.execute(`return document.querySelectorAll(".page-grid .cell").length`);
      const selected = () => session.execute(`return [...document.querySelectorAll(".page-grid .cell.selected")].map((c) => Number(c.dataset.position))`);
      // Once the click on `position` is taken, the whole selection.
      const selectedAfterClick = (position) =>
        session.waitFor(`const selected = [...document.querySelectorAll(".page-grid .cell.selected")].map((c) => Number(c.dataset.position));
          return selected.includes(${position}) && selected`);

      // Drag page 4 by its picture to the left half of page 1: it goes in front.
      const from = await paperPoint(session, 3, 0.5);
      const to = await paperPoint(session, 0, 0.2);
      await pointer(session, [
        { type: "pointerMove", duration: 0, x: from[0], y: from[1] },
        { type: "pointerDown", button: 0 },
        { type: "pointerMove", duration: 100, x: from[0] - 20, y: from[1] },
        { type: "pointerMove", duration: 300, x: to[0], y: to[1] },
        { type: "pointerMove", duration: 100, x: to[0] + 2, y: to[1] },
        { type: "pointerUp", button: 0 },
      ]);
      await session.waitFor(`return document.querySelector(".page-grid.dragging") === null`);
      assert.equal(await cells(), 4);
      assert.deepEqual(await selected(), []);

      // Page 2 of the new order (the fixture's first page) selected by a click and deleted with Delete.
      await clickPaper(session, 1);
      assert.deepEqual(await selectedAfterClick(1), [1]);
      await keys(session, ["\uE017"]); // Delete
      await session.waitFor(`return document.querySelectorAll(".page-grid .cell").length === 3`);

      // The last page selected and turned right by the header's button.
      await clickPaper(session, 2);
      assert.deepEqual(await selectedAfterClick(2), [2]);
      await session.clickWhenReady(`document.querySelector('.head button[aria-label="Повернуть вправо"]')`);
      await session.waitFor(`return document.querySelector('.page-grid .cell[data-position="2"] .cell-label')?.textContent.includes("90°")`);
      await session.painted();
      await screenshot(session, "page-grid-arranged");

      await keys(session, ["s"], ["\uE009"]);
      await waitForFile(target);
    });
    assert.match(qpdfCheck(target), /No syntax or stream encoding errors found/);
    assert.equal(pageCount(target), 3);
    assert.ok(pageText(target, 1).startsWith(FOUR_PAGES[3]), "the fixture's last page comes first");
    assert.ok(pageText(target, 2).startsWith(FOUR_PAGES[1]), "its first page is gone");
    assert.ok(pageText(target, 3).includes(FOUR_PAGES[2]), "its third page comes last");
    const rotations = [...execFileSync("pdfinfo", ["-f", "1", "-l", "3", target]).toString().matchAll(/Page\s+\d+ rot:\s+(\d+)/g)].map((m) => Number(m[1]));
    assert.deepEqual(rotations, [0, 0, 90]);
  });
});

/** Presses Enter in the window's save dialog once it is shown, as a person accepting its proposal would. */
async function acceptSaveDialog() {
  await waitFor(
    () => {
      const result = spawnSync(join(ROOT, "build/bin/e2e-key"), ["Сохранить", "Return"], { env: desktop.env });
      if (result.status === 2 || result.error) throw new Error(`e2e-key failed (${result.status})`);
      return result.status === 0;
    },
    { timeout: 30_000, what: "the save dialog" },
  );
}

describe("the save dialog", () => {
  it("opens in the document's own folder, one made in memory in the documents folder, never the working folder", async () => {
    const papers = join(desktop.home, "papers");
    const documents = join(desktop.home, "Documents");
    mkdirSync(papers, { recursive: true });
    mkdirSync(documents, { recursive: true });
    const source = join(papers, "report.pdf");
    copyFileSync(ONE, source);
    await withSession([source], async (session) => {
      await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`, 30_000);
      await keys(session, ["s"], ["\uE009"]);
      await acceptSaveDialog();
      await waitForFile(join(papers, "report-edited.pdf"), { session });
      await session.waitFor(`return /^Сохранено: 1 стр\./.test(document.querySelector(".status-note")?.textContent ?? "")`, 30_000);
    });
    assert.equal(pageCount(join(papers, "report-edited.pdf")), 1);
    await withSession([], async (session) => {
      // The sample is made in memory: a document without a folder of its own.
      const sample = `return [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Открыть пример")`;
      await session.waitFor(`${sample} !== undefined`, 30_000);
      await session.execute(`${sample}.click()`);
      await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`, 30_000);
      await keys(session, ["s"], ["\uE009"]);
      await acceptSaveDialog();
      await waitFor(() => readdirSync(documents).some((name) => name.endsWith("-edited.pdf")), { timeout: 30_000, what: "a file in Documents", session });
    });
    assert.deepEqual(readdirSync(papers).sort(), ["report-edited.pdf", "report.pdf"]);
    assert.ok(!readdirSync(process.cwd()).some((name) => name.endsWith("-edited.pdf")), "nothing written in the working folder");
  });
});

describe("printing", () => {
  it("prints a prepared file to the print-to-file printer as it is, then removes it", async () => {
    const printed = join(desktop.home, "printed.pdf");
    await withSession([`--automation-print-to=${printed}`], async (session) => {
      const doc = await invoke(session, "open_document", { path: FOUR, password: null });
      const path = await invoke(session, "plugin:print|prepare");
      assert.ok(path.startsWith(join(desktop.home, "tavorin-print-")), path);
      const plan = { pages: [3, 1].map((pageIndex) => ({ source: doc.docId, pageIndex, rotationDeg: 0 })) };
      await invoke(session, "apply_plan", { plan, path });
      assert.equal(await invoke(session, "plugin:print|print", { path, title: "pdflatex-4-pages.pdf" }), true);
      await waitForFile(printed);
      await printFoldersGone();
    });
    assert.equal(pageCount(printed), 2);
    assert.ok(pageText(printed, 1).startsWith(FOUR_PAGES[3]));
    assert.ok(pageText(printed, 2).startsWith(FOUR_PAGES[1]));
  });

  it("prints only the pages chosen of a long manual, as PDF, as pages drawn, and as real PostScript", async () => {
    // Debian's gnuplot manual (311 pages), as the print dialog's "Pages: 1-3" and its file formats would print it.
    const MANUAL = "/usr/share/doc/gnuplot/gnuplot.pdf";
    const outputs = [
      { file: "chosen.pdf", pages: "1-3", switches: [] },
      { file: "chosen-drawn.pdf", pages: "2-3", switches: ["--automation-print-drawn"] },
      { file: "chosen.ps", pages: "1-3", switches: [] },
    ];
    for (const output of outputs) {
      const printed = join(desktop.home, output.file);
      await withSession(
        [`--automation-print-to=${printed}`, `--automation-print-pages=${output.pages}`, ...output.switches],
        async (session) => {
          const doc = await invoke(session, "open_document", { path: MANUAL, password: null });
          const path = await invoke(session, "plugin:print|prepare");
          const pages = Array.from({ length: doc.info.pageCount }, (_, pageIndex) => ({ source: doc.docId, pageIndex, rotationDeg: 0 }));
          await invoke(session, "apply_plan", { plan: { pages }, path });
          assert.equal(await invoke(session, "plugin:print|print", { path, title: "gnuplot.pdf" }), true);
          await waitForFile(printed);
          await printFoldersGone();
        },
      );
    }
    const manualSize = statSync(MANUAL).size;
    // The PDF printer gets the chosen pages themselves: their text, a fraction of the manual's bytes.
    const pdf = join(desktop.home, "chosen.pdf");
    assert.match(qpdfCheck(pdf), /No syntax or stream encoding errors found/);
    assert.equal(pageCount(pdf), 3);
    for (const page of [1, 2, 3]) assert.equal(pageText(pdf, page), pageText(MANUAL, page));
    assert.ok(statSync(pdf).size < manualSize / 2, `${statSync(pdf).size} bytes`);
    // Drawn, the job holds pictures of pages 2 and 3 only.
    const drawn = join(desktop.home, "chosen-drawn.pdf");
    assert.equal(pageCount(drawn), 2);
    assert.equal(execFileSync("pdfimages", ["-list", drawn]).toString().trim().split("\n").length - 2, 2);
    // PostScript is PostScript, three pages of it, at a size of pictures of three pages, not of the manual.
    const ps = join(desktop.home, "chosen.ps");
    assert.equal(readFileSync(ps).subarray(0, 10).toString("latin1"), "%!PS-Adobe");
    assert.match(readFileSync(ps, "latin1"), /^%%Pages: 3$/m);
    assert.ok(statSync(ps).size < 12 * 1024 * 1024, `${statSync(ps).size} bytes`);
    const read = join(desktop.home, "chosen-ps.pdf");
    execFileSync("ps2pdf", [ps, read]);
    assert.equal(pageCount(read), 3);
    // The first page printed is the manual's first: dark marks on white paper.
    const picture = execFileSync("pdftoppm", ["-r", "20", "-gray", "-f", "1", "-l", "1", read]);
    let start = 0;
    for (let lines = 0; lines < 3; start++) if (picture[start] === 0x0a) lines++;
    assert.ok(picture.subarray(start).some((pixel) => pixel < 128), "the printed page is not blank");
  });

  it("draws the pages with the engine when asked to, at the printer's resolution", async () => {
    const printed = join(desktop.home, "drawn.pdf");
    await withSession([`--automation-print-to=${printed}`, "--automation-print-drawn"], async (session) => {
      const doc = await invoke(session, "open_document", { path: FOUR, password: null });
      const path = await invoke(session, "plugin:print|prepare");
      await invoke(session, "apply_plan", { plan: { pages: [{ source: doc.docId, pageIndex: 0, rotationDeg: 90 }] }, path });
      assert.equal(await invoke(session, "plugin:print|print", { path, title: "drawn" }), true);
      await waitForFile(printed);
      await printFoldersGone();
    });
    assert.equal(pageCount(printed), 1);
    // Drawn pages carry a picture, not text; the turned page prints landscape.
    assert.equal(pageText(printed, 1), "");
    const [[width, height]] = pageSizes(printed);
    assert.ok(width > height, `landscape: ${width} x ${height}`);
    // A grey picture of the page (PGM: three header lines, then one byte a pixel) holds dark pixels.
    const picture = execFileSync("pdftoppm", ["-r", "30", "-gray", printed]);
    let start = 0;
    for (let lines = 0; lines < 3; start++) if (picture[start] === 0x0a) lines++;
    assert.ok(picture.subarray(start).some((pixel) => pixel < 128), "the drawn page is not blank");
  });

  it("a 200 × 200 inch page is drawn for the paper it prints on, with bounded memory given back afterwards", async () => {
    const poster = join(desktop.home, "poster.pdf");
    const content = "0 0 1 rg 100 100 14200 14200 re f 1 0 0 rg 7000 0 400 14400 re f BT /F1 2000 Tf 1000 7000 Td (Poster) Tj ET";
    writeFileSync(
      poster,
      assemblePdf([
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 14400 14400] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      ]),
    );
    const printed = join(desktop.home, "poster-printed.pdf");
    const megabytes = (key) => {
      const [pid] = applicationPids();
      return Number(new RegExp(`${key}:\\s+(\\d+)`).exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]) / 1024;
    };
    await withSession([`--automation-print-to=${printed}`, "--automation-print-drawn"], async (session) => {
      const doc = await invoke(session, "open_document", { path: poster, password: null });
      const path = await invoke(session, "plugin:print|prepare");
      await invoke(session, "apply_plan", { plan: { pages: [{ source: doc.docId, pageIndex: 0, rotationDeg: 0 }] }, path });
      const before = megabytes("VmRSS");
      assert.equal(await invoke(session, "plugin:print|print", { path, title: "poster" }), true);
      await waitForFile(printed);
      await waitFor(() => printFolders().length === 0, { what: "the print job to end" });
      // Drawing the page whole at its own size took 2.5 GB at the peak and kept much of it.
      const peak = megabytes("VmHWM");
      assert.ok(peak - before < 500, `peak ${peak} MB, ${before} MB before printing`);
      await waitFor(() => megabytes("VmRSS") < before + 100, { what: "the memory to be given back" });
    });
    // One picture for the A4 paper's printable area, at the printer's 300 dpi, not 200 inches of it.
    const [, image] = execFileSync("pdfimages", ["-list", printed]).toString().trim().split("\n").slice(1);
    const [, , , width, height, , , , , , , , ppi] = image.trim().split(/\s+/);
    assert.ok(Number(width) > 2000 && Number(width) < 2600 && width === height, image);
    assert.ok(Number(ppi) >= 299, image);
  });

  it("a copy made for printing is this user's alone and goes with the application, however it ends", async () => {
    // Left by a run that was killed outright: the next start clears it.
    const left = join(desktop.home, "tavorin-print-Left01");
    mkdirSync(left, { mode: 0o700 });
    writeFileSync(join(left, "document.pdf"), "%PDF- the whole document");
    const prepareCopy = async (session) => {
      const doc = await invoke(session, "open_document", { path: FOUR, password: null });
      const path = await invoke(session, "plugin:print|prepare");
      await invoke(session, "apply_plan", { plan: { pages: [{ source: doc.docId, pageIndex: 0, rotationDeg: 0 }] }, path });
      assert.equal(pageCount(path), 1);
      return path;
    };

    // The window closed while a copy waits for its print dialog.
    await withSession([], async (session) => {
      await waitFor(() => !existsSync(left), { what: "the stale print folder to be cleared at start" });
      const path = await prepareCopy(session);
      assert.equal(statSync(path).mode & 0o777, 0o600);
      assert.equal(statSync(join(path, "..")).mode & 0o777, 0o700);
    });
    await waitFor(() => printFolders().length === 0, { what: "the copy to go with the closed window" });

    // Ended by a signal (the session's end, a logout) while printing.
    const session = await driver.session([]);
    try {
      await prepareCopy(session);
      const [pid] = applicationPids();
      assert.ok(pid, "the application's process");
      process.kill(pid, "SIGTERM");
      await waitFor(() => applicationPids().length === 0, { what: "the application to end" });
      assert.deepEqual(printFolders(), []);
    } finally {
      await session.close();
    }
  });

  it("prints and removes only files it handed out", async () => {
    await withSession([], async (session) => {
      const refused = await invoke(session, "plugin:print|print", { path: FOUR, title: "x" });
      assert.match(refused.thrown, /путь не выдан для печати/);
      const discarded = await invoke(session, "plugin:print|discard", { path: FOUR });
      assert.match(discarded.thrown, /путь не выдан для печати/);
      assert.ok(existsSync(FOUR));
      const path = await invoke(session, "plugin:print|prepare");
      assert.equal(await invoke(session, "plugin:print|discard", { path }), null);
      assert.deepEqual(printFolders(), []);
    });
  });
});
