import { describe, expect, it } from "vitest";
import {
  EMPTY_HISTORY,
  HISTORY_LIMIT,
  liveEditsNewestFirst,
  pushEntry,
  redoStep,
  snapshotEntry,
  undoStep,
  type History,
  type LiveEditEntry,
} from "./history";
import type { PlanLists } from "./model";

const lists = (n: number): PlanLists => ({
  pages: Array.from({ length: n }, (_, i) => ({ source: 1, pageIndex: i, rotationDeg: 0, key: i + 1 })),
  stamps: [],
  markups: [],
  cuts: new Set(),
});

const liveEdit = (label: string): LiveEditEntry => ({
  kind: "правка",
  page: { source: 1, pageIndex: 0 },
  ops: [{ index: 3, op: { kind: "move", dx: 5, dy: -2 } }],
  inverse: [{ index: 3, op: { kind: "move", dx: -5, dy: 2 } }],
  label,
});

describe("edit history", () => {
  it("keeps the last 100 entries and counts live edits pushed out", () => {
    let h: History = pushEntry(EMPTY_HISTORY, liveEdit("first"));
    for (let i = 1; i <= HISTORY_LIMIT; i++) h = pushEntry(h, snapshotEntry(lists(i), `#${i}`));
    expect(h.history).toHaveLength(HISTORY_LIMIT);
    expect(h.history[0].label).toBe("#1");
    expect(h.lostLiveEdits).toBe(1);
  });

  it("undo then redo of a snapshot swaps the current lists, keeping the label", () => {
    const before = lists(5);
    const after = lists(8);
    const h = pushEntry(EMPTY_HISTORY, snapshotEntry(before, "Добавлено"));
    const undone = undoStep(h, after)!;
    expect(undone.restore).toBe(before);
    expect(undone.history.history).toEqual([]);
    expect(undone.history.redoList[0]).toEqual({ kind: "снимок", snapshot: after, label: "Добавлено" });
    const redone = redoStep(undone.history, before)!;
    expect(redone.restore).toBe(after);
    expect(redone.history.redoList).toEqual([]);
    expect(redone.history.history).toHaveLength(1);
  });

  it("undo of a live edit sends its inverse, redo its ops", () => {
    const edit = liveEdit("Правка содержимого");
    const undone = undoStep(pushEntry(EMPTY_HISTORY, edit), lists(1))!;
    expect(undone.send).toBe(edit.inverse);
    expect(undone.history.redoList[0]).toBe(edit);
    expect(redoStep(undone.history, lists(1))!.send).toBe(edit.ops);
  });

  it("a new entry empties the redo list; nothing to undo or redo gives null", () => {
    const undone = undoStep(pushEntry(EMPTY_HISTORY, liveEdit("a")), lists(1))!;
    expect(pushEntry(undone.history, liveEdit("b")).redoList).toEqual([]);
    expect(undoStep(EMPTY_HISTORY, lists(1))).toBeNull();
    expect(redoStep(EMPTY_HISTORY, lists(1))).toBeNull();
  });

  it("lists live edits newest first for a revert", () => {
    let h = pushEntry(EMPTY_HISTORY, liveEdit("a"));
    h = pushEntry(h, snapshotEntry(lists(1)));
    h = pushEntry(h, liveEdit("b"));
    expect(liveEditsNewestFirst(h).map((e) => e.label)).toEqual(["b", "a"]);
  });
});
