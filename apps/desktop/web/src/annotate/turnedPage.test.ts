// Marks turn with their page: whatever the turns, every mark stays over the
// same place of the page's content (measured in the page's unrotated
// points), in the plan that is saved, and undo turns them back with it.
import { describe, expect, it } from "vitest";
import type { EditPlan } from "../engine/editPlan";
import { fractionsToPoints, turnedSize, type Rect } from "../shared/geometry";
import { documentSummary } from "../testing/builders";
import { undoStep } from "../workspace/history";
import { historyStepped } from "../workspace/historyActions";
import { pagesTransformed } from "../workspace/pageActions";
import { duplicatePages, rotatePages } from "../workspace/pageOps";
import { buildOutputPlans } from "../workspace/planBuilder";
import { planInput } from "../workspace/saving";
import { initialWorkspaceState, type WorkspaceState } from "../workspace/state";
import { placeCover } from "./coverMark";
import { addStroke, drawLineMark } from "./markActions";
import { submitTextMark } from "./textMarks";

const PAGE = { width: 595, height: 842 };
const PICTURE = { id: 7, width: 400, height: 100, rgba: new Uint8Array(), inkCoverage: 0.1, hidden: false };

function marked(): WorkspaceState {
  let state: WorkspaceState = {
    ...initialWorkspaceState("annotate"),
    documents: new Map([[1, documentSummary(2)]]),
    signatures: [PICTURE],
    lists: {
      pages: [0, 1].map((i) => ({ source: 1, pageIndex: i, rotationDeg: 0, key: i + 1 })),
      stamps: [{ signature: 7, pageKey: 1, x: 0.1, y: 0.7, width: 0.3, rotationDeg: 0, opacity: 1 }],
      markups: [],
      cuts: new Set(),
    },
    nextKey: 3,
  };
  state = placeCover(state, { page: 0, rect: { x: 0.1, y: 0.8, width: 0.5, height: 0.05 } });
  state = { ...state, tool: "highlight" };
  state = drawLineMark(state, { tool: "highlight", page: 0, rect: { x: 0.2, y: 0.5, width: 0.4, height: 0.02 } });
  state = { ...state, tool: "draw" };
  state = addStroke(state, {
    page: 0,
    stroke: [
      { x: 0.1, y: 0.1 },
      { x: 0.3, y: 0.2 },
    ],
  });
  state = { ...state, tool: "note", textDraft: { page: 0, x: 0.9, y: 0.3 } };
  state = submitTextMark(state, { text: "заметка" });
  state = { ...state, tool: "callout", textDraft: { page: 0, x: 0.7, y: 0.6 } };
  state = submitTextMark(state, { text: "выноска", shownPt: PAGE });
  return state;
}

const turn = (state: WorkspaceState, positions: number[], degrees: number) =>
  pagesTransformed(state, { transform: (pages) => rotatePages(pages, positions, degrees) });

const plan = (state: WorkspaceState): EditPlan => buildOutputPlans(planInput(state, []), false)[0].plan;

/** Every mark of a plan page in unrotated points, rounded, so two turns of one page compare equal. */
function marksInPoints(p: EditPlan, page: number) {
  const deg = p.pages[page].rotationDeg;
  const shown = turnedSize(PAGE, deg);
  const points = (r: Rect) => {
    const q = fractionsToPoints(r, deg, shown);
    return [q.x, q.y, q.width, q.height].map((v) => Math.round(v * 10) / 10);
  };
  const dot = ([x, y]: [number, number]) => points({ x, y, width: 0, height: 0 }).slice(0, 2);
  return {
    markups: (p.markups ?? []).filter((m) => m.page === page).map(points),
    annotations: (p.annotations ?? []).filter((a) => a.page === page).map((a) => [a.kind, ...points(a)]),
    inks: (p.inks ?? []).filter((i) => i.page === page).map((i) => i.strokes.map((s) => s.map(dot))),
    callouts: (p.callouts ?? []).filter((c) => c.page === page).map((c) => [points(c), c.tip ? dot(c.tip) : null]),
    stamps: (p.stamps ?? [])
      .filter((s) => s.page === page)
      .map((s) => {
        const w = s.width * shown.width;
        const h = (w * PICTURE.height) / PICTURE.width;
        const centre = points({ x: s.x + w / 2 / shown.width, y: s.y + h / 2 / shown.height, width: 0, height: 0 });
        return [centre[0], centre[1], Math.round(w * 10) / 10, (((s.rotationDeg - deg) % 360) + 360) % 360];
      }),
  };
}

describe("marks on a turned page", () => {
  it("stay over the same content in the saved plan after every turn, and back", () => {
    const start = marked();
    const before = marksInPoints(plan(start), 0);
    expect(before.annotations.map((a) => a[0])).toEqual(["highlight", "note"]);
    expect(before.callouts).toHaveLength(1);
    let state = start;
    for (const [degrees, total] of [
      [90, 90],
      [90, 180],
      [90, 270],
      [-180, 90],
      [-90, 0],
      [180, 180],
    ] as const) {
      state = turn(state, [0], degrees);
      expect(state.lists.pages[0].rotationDeg).toBe(total);
      expect(marksInPoints(plan(state), 0)).toEqual(before);
    }
  });

  it("a turn of a quarter moves a cover's box to the turned spot of the page as shown", () => {
    const state = turn(marked(), [0], 90);
    const [cover] = plan(state).markups ?? [];
    // The cover near the top-left of the upright page lies near the top-right of the page turned right.
    expect(cover.x).toBeCloseTo(0.8);
    expect(cover.y).toBeCloseTo(0.4);
    expect(cover.width).toBeCloseTo(0.05);
    expect(cover.height).toBeCloseTo(0.5);
  });

  it("undo turns the marks back with the page", () => {
    const start = marked();
    const turned = turn(start, [0], 90);
    const step = undoStep(turned.history, turned.lists)!;
    const undone = historyStepped(turned, { step, status: "" });
    expect(undone.lists.pages[0].rotationDeg).toBe(0);
    expect(plan(undone)).toEqual(plan(start));
  });

  it("a copy of a page turned apart from the original shows the page's marks turned with it", () => {
    const copied = pagesTransformed(marked(), { transform: (pages) => duplicatePages(pages, [0]) });
    const state = turn(copied, [1], 270);
    const saved = plan(state);
    expect(saved.pages.map((p) => p.rotationDeg)).toEqual([0, 270, 0]);
    const original = marksInPoints(saved, 0);
    const copy = marksInPoints(saved, 1);
    expect(copy.annotations).toEqual(original.annotations);
    expect(copy.inks).toEqual(original.inks);
    expect(copy.callouts).toEqual(original.callouts);
  });
});
