// Marks made on a page stay on what they mark when the page is turned: a
// cover over the heading of a pdfTeX paper and a highlight on a line of it,
// then "]": in the window both lie over the same text of the turned page,
// undo turns them back with the page, and the saved page (turned again)
// has the heading taken out and every other word kept, with the highlight
// over its line. Screenshots go to build/e2e-screens/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, FIXTURES, inSession, keys, screenshot } from "./harness.mjs";
import { askEngine } from "./engine.mjs";
import { drag, pressButton, save, savedDictionaries, shownRect } from "./pageActions.mjs";

const PAPER_PDF = join(FIXTURES, "pdflatex-two-columns.pdf");
const PAPER = `.page-cell[data-page="1"] .page-paper`;
const COVER = `${PAPER} .markup[data-kind="cover"]`;
const HIGHLIGHT = `${PAPER} .annotation[data-kind="highlight"]`;

/** The engine's text pieces of page 1 and its size in points. */
function pageOne(path) {
  const requests = [
    { cmd: "open_document", args: { path } },
    { cmd: "page_text", args: { docId: 1, page: 0 } },
  ];
  const [opened, text] = askEngine(requests);
  const { widthPt, heightPt } = opened.info.pages[0];
  return { W: widthPt, H: heightPt, runs: text };
}

/** Words of page 1 as pdftotext reads them, with their boxes (points, top-left origin of the page as shown). */
function words(path) {
  const html = execFileSync("pdftotext", ["-f", "1", "-l", "1", "-bbox", path, "-"]).toString();
  return [...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)].map(
    (m) => m[5],
  );
}

/** The page's own box in the window: inside the paper's border. */
const pageBox = (session) =>
  session.execute(
    `const e = document.querySelector(arguments[0]); const r = e.getBoundingClientRect();
     return { left: r.left + e.clientLeft, top: r.top + e.clientTop,
              width: r.width - 2 * e.clientLeft, height: r.height - 2 * e.clientTop };`,
    PAPER,
  );

const boxOf = (session, selector) =>
  session.execute(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect();
     return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };`,
    selector,
  );

/** A rectangle of unrotated points as a window box on the page shown turned by `deg`. */
function windowBox(rect, deg, page, paper) {
  const shown = shownRect(rect, deg, page.W, page.H);
  const shownH = deg % 180 === 0 ? page.H : page.W;
  const scale = paper.width / (deg % 180 === 0 ? page.W : page.H);
  return {
    left: paper.left + shown.x * scale,
    top: paper.top + (shownH - shown.y - shown.height) * scale,
    right: paper.left + (shown.x + shown.width) * scale,
    bottom: paper.top + (shownH - shown.y) * scale,
  };
}

/** Whether box `outer` holds box `inner`, to within `slack` pixels. */
const holds = (outer, inner, slack = 2) =>
  outer.left <= inner.left + slack &&
  outer.top <= inner.top + slack &&
  outer.right >= inner.right - slack &&
  outer.bottom >= inner.bottom - slack;

/** How much of box `b` lies inside box `a` (0..1). */
function overlap(a, b) {
  const w = Math.max(0, Math.min(a.right, b.right) - Math.max(a.left, b.left));
  const h = Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top));
  return (w * h) / ((b.right - b.left) * (b.bottom - b.top));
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

describe("marks on a page that is turned afterwards", () => {
  it("a cover over the heading and a highlight turn with the page, in the window, in undo and in the saved file", async () => {
    const page = pageOne(PAPER_PDF);
    const heading = page.runs.find((r) => r.text === "A small two-column paper");
    const line = page.runs.find((r) => r.text.startsWith("elit. Integer vitae"));
    assert.ok(heading && line, "the fixture's heading and second line are where they were");
    const target = join(desktop.home, "marks-turned-after.pdf");
    await inSession(
      driver,
      [PAPER_PDF, `--automation-save-to=${target}`],
      async (session) => {
        await session.waitFor(`return document.querySelector('${PAPER}:not(.busy)') !== null`, 20_000);
        await session.execute(`document.querySelectorAll(".modes button")[1].click(); return 1;`);
        await session.waitFor(`return document.querySelector(".tool-settings") !== null`, 5_000);
        await session.execute(`document.querySelector(".page-scroll").scrollTop = 0; return 1;`);

        // A cover a little larger than the heading, and a highlight along the line below it.
        await pressButton(session, "Замазка —");
        let paper = await pageBox(session);
        const around = { x: heading.x - 3, y: heading.y - 3, width: heading.width + 6, height: heading.height + 6 };
        const coverAt = windowBox(around, 0, page, paper);
        await drag(session, { x: coverAt.left, y: coverAt.top }, { x: coverAt.right, y: coverAt.bottom });
        await session.waitFor(`return document.querySelector('${COVER}') !== null`, 5_000);
        await pressButton(session, "Маркер —");
        paper = await pageBox(session);
        const lineAt = windowBox(line, 0, page, paper);
        const middle = (lineAt.top + lineAt.bottom) / 2;
        await drag(session, { x: lineAt.left + 2, y: middle }, { x: lineAt.right - 2, y: middle });
        await session.waitFor(`return document.querySelector('${HIGHLIGHT}') !== null`, 5_000);

        const check = async (deg, what) => {
          const box = await pageBox(session);
          const cover = await boxOf(session, COVER);
          const highlight = await boxOf(session, HIGHLIGHT);
          const headingBox = windowBox(heading, deg, page, box);
          const lineBox = windowBox(line, deg, page, box);
          assert.ok(holds(cover, headingBox), `${what}: the cover ${JSON.stringify(cover)} holds the heading ${JSON.stringify(headingBox)}`);
          assert.ok(overlap(highlight, lineBox) > 0.8, `${what}: the highlight ${JSON.stringify(highlight)} lies on its line ${JSON.stringify(lineBox)}`);
          assert.ok(overlap(lineBox, highlight) > 0.6, `${what}: and not beside it`);
        };
        await check(0, "as made");

        await keys(session, ["]"]);
        await session.waitFor(`const r = document.querySelector('${PAPER}').getBoundingClientRect(); return r.width > r.height * 1.3;`, 10_000);
        await check(90, "turned right");
        await session.execute(`document.querySelector(arguments[0]).scrollIntoView({ block: "center" }); return 1;`, COVER);
        await screenshot(session, "marks-turn-with-page-right");

        await keys(session, ["z"], [CTRL]);
        await session.waitFor(`const r = document.querySelector('${PAPER}').getBoundingClientRect(); return r.height > r.width * 1.3;`, 10_000);
        await check(0, "the turn undone");

        await keys(session, ["["]);
        await session.waitFor(`const r = document.querySelector('${PAPER}').getBoundingClientRect(); return r.width > r.height * 1.3;`, 10_000);
        await check(270, "turned left");
        await session.execute(`document.querySelector(arguments[0]).scrollIntoView({ block: "center" }); return 1;`, COVER);
        await screenshot(session, "marks-turn-with-page-left");
        await save(session, target);
      },
      "marks-turn-with-page-failed",
    );
    execFileSync("qpdf", ["--check", target]);

    // The heading's words are gone, every other word of the page is kept.
    const headingWords = heading.text.split(" ");
    const before = words(PAPER_PDF);
    const after = words(target);
    for (const word of headingWords) assert.ok(!after.includes(word) || before.filter((w) => w === word).length > 1, `"${word}" is taken out`);
    const kept = [...before];
    for (const word of headingWords) kept.splice(kept.indexOf(word), 1);
    assert.deepEqual(after.sort(), kept.sort(), "every word outside the cover is kept");

    // The highlight in the saved file (unrotated page space) lies on its line.
    // Annotations may be written inside the page's /Annots array: every dictionary of the file is looked at.
    const highlights = savedDictionaries(target, (d) => d["/Subtype"] === "/Highlight");
    assert.equal(highlights.length, 1, "one highlight is saved");
    const [x0, y0, x1, y1] = highlights[0]["/Rect"];
    const saved = { left: x0, right: x1, top: -y1, bottom: -y0 };
    const wanted = { left: line.x, right: line.x + line.width, top: -(line.y + line.height), bottom: -line.y };
    assert.ok(overlap(saved, wanted) > 0.8 && overlap(wanted, saved) > 0.6, `the saved highlight ${JSON.stringify(saved)} is on its line ${JSON.stringify(wanted)}`);
  });
});
