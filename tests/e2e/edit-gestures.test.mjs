// Edit-mode gestures in the real window on a page of two lines and a thin
// rule: a line moved onto another stays a line of its own through later
// moves and resizes, and a selected rule one point thick is moved by a press
// on its middle (its handles give way). The saved file is read by poppler
// and by the engine.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CTRL, Desktop, inSession, keys, pointer, waitFor, waitForFile } from "./harness.mjs";
import { askEngine } from "./engine.mjs";
import { linesAndRulePdf } from "./editFixtures.mjs";

const PAGE_HEIGHT = 792;

let desktop;
let driver;
let source;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
  source = join(desktop.home, "lines.pdf");
  writeFileSync(source, linesAndRulePdf());
});
after(async () => {
  await desktop?.stop();
});

/** Boxes of the words of page 1, points from the top-left corner, by word. */
function words(file) {
  const xml = execFileSync("pdftotext", ["-bbox", "-f", "1", "-l", "1", file, "-"]).toString();
  const found = {};
  for (const m of xml.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g))
    found[m[5]] = { xMin: Number(m[1]), yMin: Number(m[2]), xMax: Number(m[3]), yMax: Number(m[4]) };
  return found;
}

/** The objects of page 1 as the engine lists them (points, origin lower-left). */
function objects(file) {
  const requests = [
    { cmd: "open_document", args: { path: file } },
    { cmd: "list_objects", args: { docId: 1, page: 0, brief: true } },
  ];
  return askEngine(requests).at(-1);
}

const at = (x, y) => ({ type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport", duration: 30 });

/** A press at `from`, moves in `steps` to `to`, and the release. */
function drag(session, from, to, steps = 4) {
  const moves = Array.from({ length: steps }, (_, i) => at(from.x + ((to.x - from.x) * (i + 1)) / steps, from.y + ((to.y - from.y) * (i + 1)) / steps));
  return pointer(session, [at(from.x, from.y), { type: "pointerDown", button: 0 }, ...moves, { type: "pause", duration: 50 }, { type: "pointerUp", button: 0 }]);
}

/** The edit mode on the test page; answers how page points map to the window: {x(pt), y(pt from the bottom), px}. */
async function editMode(session) {
  const editTab = `return [...document.querySelectorAll('.modes [role="tab"]')].find((b) => b.textContent.trim() === "Правка")`;
  await session.waitFor(`${editTab} !== undefined`);
  await session.execute(`${editTab}.click()`);
  await session.waitFor(`return document.querySelector(".page-cell .object-overlay") !== null`);
  const layer = await session.execute(`const r = document.querySelector(".page-cell .object-overlay").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width };`);
  const px = layer.width / 612;
  return { px, x: (pt) => layer.left + pt * px, y: (pt) => layer.top + (PAGE_HEIGHT - pt) * px };
}

/** Clicks `point` until the page's objects are listed and the click selects what lies there. */
async function select(session, point) {
  await waitFor(
    async () => {
      await pointer(session, [at(point.x, point.y), { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]);
      return session.execute(`return document.querySelectorAll(".object-overlay .object-handle").length === 8`);
    },
    { what: "a click selects the object", session },
  );
}

/** The selected frame's box in the window. */
const frame = (session) =>
  session.execute(`const r = document.querySelector(".object-overlay .object-frame")?.getBoundingClientRect();
    return r ? { left: r.left, top: r.top, width: r.width, height: r.height } : null;`);

/** Waits until the selected frame's box passes `test`; answers it. */
const frameWhere = (session, test, what) =>
  waitFor(async () => {
    const box = await frame(session);
    return box && test(box) && box;
  }, { what, session });

describe("edit gestures", () => {
  it("a line moved onto another stays a line of its own through a resize and a later move", async () => {
    const target = join(desktop.home, "lines-moved.pdf");
    const start = words(source);
    await inSession(driver, [source, `--automation-save-to=${target}`], async (session) => {
      const page = await editMode(session);
      // "Upper note" (text object at 101..169 × 597..610) onto "Lower line…" 100 points below.
      const upper = { x: page.x(120), y: page.y(603) };
      await select(session, upper);
      const first = await frame(session);
      const down = 100 * page.px;
      await drag(session, upper, { x: upper.x, y: upper.y + down });
      const moved = await frameWhere(session, (b) => Math.abs(b.top - (first.top + down)) < 8, "the line sits on the other");
      assert.ok(Math.abs(moved.width - first.width) < 1, `the selection is the moved line alone: ${first.width} -> ${moved.width}`);
      assert.doesNotMatch(await session.execute(`return document.body.textContent`), /Собран из/);

      // Wider by its east handle, where it lies on the other line.
      const east = await session.execute(`const r = document.querySelector('.object-overlay [data-handle="e"]').getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
      await drag(session, east, { x: east.x + 40, y: east.y });
      const wider = await frameWhere(session, (b) => b.width > moved.width + 30, "the line is wider");
      assert.ok(wider.width < moved.width + 50, `only the moved line grew: ${moved.width} -> ${wider.width}`);

      // Pressed on its left part (on both lines: the smaller one wins), moved right.
      const on = { x: wider.left + 10, y: wider.top + wider.height / 2 };
      const right = 150;
      await drag(session, on, { x: on.x + right, y: on.y });
      await frameWhere(session, (b) => Math.abs(b.left - (wider.left + right)) < 8, "the line moved right");
      assert.doesNotMatch(await session.execute(`return document.body.textContent`), /Собран из/);
      await keys(session, ["s"], [CTRL]);
      await waitForFile(target, { session });

      const end = words(target);
      const tolerance = 7 / page.px; // a snap of 6 pixels at most
      for (const word of ["Lower", "line", "that", "runs", "longer"])
        for (const edge of ["xMin", "yMin", "xMax", "yMax"])
          assert.ok(Math.abs(end[word][edge] - start[word][edge]) < 0.5, `${word} stays: ${JSON.stringify([start[word], end[word]])}`);
      assert.ok(Math.abs(end.Upper.yMin - start.Upper.yMin - 100) < tolerance, `Upper moved down: ${start.Upper.yMin} -> ${end.Upper.yMin}`);
      assert.ok(Math.abs(end.Upper.xMin - start.Upper.xMin - right / page.px) < tolerance, `Upper moved right: ${start.Upper.xMin} -> ${end.Upper.xMin}`);
    }, "edit-line-onto-line");
    execFileSync("qpdf", ["--check", target]);
  });

  it("a selected rule one point thick moves by a press on its middle, keeping its size", async () => {
    const target = join(desktop.home, "rule-moved.pdf");
    await inSession(driver, [source, `--automation-save-to=${target}`], async (session) => {
      const page = await editMode(session);
      const middle = { x: page.x(250), y: page.y(680.5) };
      await select(session, middle);
      const first = await frame(session);
      await drag(session, middle, { x: middle.x + 40, y: middle.y + 60 });
      const moved = await frameWhere(session, (b) => Math.abs(b.top - (first.top + 60)) < 8, "the rule moved down");
      assert.ok(Math.abs(moved.height - first.height) < 1 && Math.abs(moved.width - first.width) < 1, `the rule keeps its size: ${JSON.stringify([first, moved])}`);
      await keys(session, ["s"], [CTRL]);
      await waitForFile(target, { session });
      const rule = objects(target).find((o) => o.kind === "path");
      const tolerance = 7 / page.px;
      assert.ok(Math.abs(rule.width - 300) < 0.5 && Math.abs(rule.height - 1) < 0.5, `the saved rule is 300 × 1: ${JSON.stringify(rule)}`);
      assert.ok(Math.abs(rule.x - (100 + 40 / page.px)) < tolerance, `moved right: ${rule.x}`);
      assert.ok(Math.abs(rule.y - (680 - 60 / page.px)) < tolerance, `moved down: ${rule.y}`);
    }, "edit-thin-rule");
    execFileSync("qpdf", ["--check", target]);
  });
});
