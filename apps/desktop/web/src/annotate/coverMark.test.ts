import { describe, expect, it, vi } from "vitest";
import { createStore } from "../shared/store";
import { initialWorkspaceState, type WorkspaceState } from "../workspace/state";
import { unturnFractions } from "../shared/geometry";
import { examineCover, placeCover } from "./coverMark";

const tab = (handle?: unknown): WorkspaceState => ({
  ...initialWorkspaceState("annotate"),
  lists: { pages: [{ source: 3, pageIndex: 1, rotationDeg: 90, key: 5 }], stamps: [], markups: [], cuts: new Set() },
  handles: new Map(handle ? [[3, handle as never]] : []),
  selected: { kind: "annotation", index: 0 },
});
const rect = { x: 0.1, y: 0.2, width: 0.3, height: 0.1 };

describe("cover", () => {
  it("is a white opaque markup on the planned page, one undo step, selected, with its status", () => {
    const next = placeCover({ ...tab(), toolColor: [1, 2, 3] }, { page: 0, rect });
    expect(next.lists.markups).toEqual([{ kind: "cover", pageKey: 5, ...rect, color: [255, 255, 255], opacity: 1 }]);
    expect([next.selected, next.dirty]).toEqual([{ kind: "markup", index: 0 }, true]);
    expect(next.history.history).toHaveLength(1);
    expect(next.status).toMatch(/^Замазано/);
    const state = tab();
    expect(placeCover(state, { page: 4, rect })).toBe(state);
  });

  it.each([
    [0, { x: 0.1, y: 0.2, width: 0.3, height: 0.1 }],
    [90, { x: 0.7, y: 0.1, width: 0.1, height: 0.3 }],
    [180, { x: 0.6, y: 0.7, width: 0.3, height: 0.1 }],
    [270, { x: 0.2, y: 0.6, width: 0.1, height: 0.3 }],
  ])("a rectangle shown after a %i° planned turn maps back to the page as the document shows it", (turn, expected) => {
    const got = unturnFractions(rect, turn);
    for (const key of ["x", "y", "width", "height"] as const) expect(got[key]).toBeCloseTo(expected[key], 9);
  });

  it("warns about a page without text, and about text the backend says it cannot take out; failures change nothing", async () => {
    const cases: Array<[unknown, RegExp | null]> = [
      [{ pageText: async () => [], redactionBlocked: vi.fn() }, /^Страница — картинка/],
      [{ pageText: async () => [{}], redactionBlocked: async () => true }, /^Текст здесь лежит внутри/],
      [{ pageText: async () => [{}], redactionBlocked: async () => false }, null],
      [{ pageText: async () => Promise.reject(new Error("x")), redactionBlocked: vi.fn() }, null],
    ];
    for (const [handle, status] of cases) {
      const store = createStore(placeCover(tab(handle), { page: 0, rect }));
      const before = store.get().status;
      await examineCover(store, 0, rect);
      if (status) expect(store.get().status).toMatch(status);
      else expect(store.get().status).toBe(before);
    }
    const blocked = vi.fn(async () => false);
    await examineCover(createStore(tab({ pageText: async () => [{}], redactionBlocked: blocked })), 0, rect);
    expect(blocked).toHaveBeenCalledWith(
      1,
      expect.closeTo(0.7, 6),
      expect.closeTo(0.1, 6),
      expect.closeTo(0.1, 6),
      expect.closeTo(0.3, 6),
    );
  });
});
