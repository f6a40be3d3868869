// What the user removed leaves nothing behind in the saved file, in the real
// window: a line of a LibreOffice page taken away in edit mode and the file
// saved, no object of the file, read one by one with `qpdf --show-object`
// (streams decoded), still holds the line's show string, while the lines
// beside it are kept.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import {
  CTRL,
  Desktop,
  FIXTURES,
  inSession,
  keys,
  pointer,
  screenshot,
  waitForFile,
} from "./harness.mjs";
import {
  liveEditsDone,
  middleOf,
  objectLayer,
  openEditMode,
  pointAtObject,
  pointerMove,
  wordBox,
} from "./editMode.mjs";
import { resize, SIZES, switchLanguage, word } from "./windowFit.mjs";

const LINES = join(FIXTURES, "libreoffice-lines.pdf");
const PAGE_WIDTH_PT = 595.304;

/** The show strings of the file's text, in the order its content draws them. */
function showStrings(path) {
  const qdf = execFileSync("qpdf", [
    "--qdf",
    "--object-streams=disable",
    path,
    "-",
  ]).toString("latin1");
  return [...qdf.matchAll(/<([0-9a-f]+)>Tj/g)].map((m) => m[1]);
}

/** Every object the file holds, reached or not, as qpdf shows it (streams decoded). */
function everyObject(path) {
  const xref = execFileSync("qpdf", ["--show-xref", path]).toString();
  const ids = [...xref.matchAll(/^(\d+)\/(\d+):/gm)].map(
    (m) => `${m[1]},${m[2]}`,
  );
  assert.ok(ids.length > 5, `objects listed: ${ids.length}`);
  return ids.map((id) => {
    const shown = execFileSync("qpdf", [`--show-object=${id}`, path]).toString(
      "latin1",
    );
    let data = "";
    try {
      data = execFileSync(
        "qpdf",
        [`--show-object=${id}`, "--filtered-stream-data", path],
        { stdio: ["ignore", "pipe", "ignore"] },
      ).toString("latin1");
    } catch {
      // not a stream
    }
    return (shown + data).toLowerCase();
  });
}

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

describe("a line removed and saved", () => {
  // The middle line's show string, as the source draws it.
  const [, removed] = showStrings(LINES);

  SIZES.forEach(([width, height], n) => {
    const lang = n === 0 ? "ru" : "en";
    it(`at ${width} x ${height} (${lang}): leaves no trace in any object of the saved file`, async () => {
      assert.ok(
        everyObject(LINES).some((o) => o.includes(removed)),
        "the source holds the line",
      );
      const target = join(desktop.home, `removed-${width}.pdf`);
      await inSession(
        driver,
        [LINES, `--automation-save-to=${target}`],
        async (session) => {
          await resize(session, width, height);
          await openEditMode(session);
          await switchLanguage(session, lang);
          const layer = await objectLayer(session, PAGE_WIDTH_PT);
          const line = middleOf(layer, wordBox(LINES, "Zanzibar"));
          await pointAtObject(session, line);
          await pointer(session, [
            pointerMove(line.x, line.y),
            { type: "pause", duration: 100 },
            { type: "pointerDown", button: 0 },
            { type: "pointerUp", button: 0 },
          ]);
          const remove = `[...document.querySelectorAll(".object-panel .panel-actions button")].find((b) => b.textContent === ${JSON.stringify(word(lang, "Убрать", "Remove"))})`;
          await session.clickWhenReady(remove);
          await session.waitFor(
            `return document.querySelector(".object-box.hidden") !== null`,
            { what: "the line taken away" },
          );
          // Undo is in the header's overflow menu at the narrow size; the status bar says the document changed.
          if (n === 0) await liveEditsDone(session);
          else
            await session.waitFor(
              `return (document.querySelector(".statusbar")?.textContent ?? "").includes("not saved")`,
            );
          await screenshot(session, `removed-line-${width}-${lang}`);
          await keys(session, ["s"], [CTRL]);
          await waitForFile(target, { session });
        },
        `removed-line-failed-${width}`,
      );
      execFileSync("qpdf", ["--check", target]);
      const text = execFileSync("pdftotext", [target, "-"]).toString();
      assert.match(text, /Keep this first line of text/);
      assert.match(text, /Keep the closing line as well/);
      assert.doesNotMatch(text, /Zanzibar/);
      const holding = everyObject(target).filter((o) => o.includes(removed));
      assert.deepEqual(holding, [], "no object holds the removed line");
    });
  });
});
