import { describe, expect, it } from "vitest";
import { say, translator } from "../i18n";
import { EMPTY_HISTORY, snapshotEntry } from "./history";
import { historyStepped, revertedToOpened } from "./historyActions";
import type { PlanLists } from "./model";
import { initialWorkspaceState, type WorkspaceState } from "./state";

const lists = (pages: number): PlanLists => ({
  pages: Array.from({ length: pages }, (_, i) => ({ source: 1, pageIndex: i, rotationDeg: 0, key: i + 1 })),
  stamps: [],
  markups: [],
  cuts: new Set(),
});
const t = translator("ru");

describe("history actions", () => {
  it("an undone snapshot puts its lists back, keeps the current page within them and drops page and mark selections", () => {
    const state: WorkspaceState = {
      ...initialWorkspaceState("composer"),
      lists: lists(8),
      current: 7,
      selection: new Set([6, 7]),
      selected: { kind: "stamp", index: 0 },
    };
    const step = { history: EMPTY_HISTORY, restore: lists(5) };
    const undone = historyStepped(state, { step, status: "Отменено: изменение" });
    expect(undone).toMatchObject({ current: 4, selected: null, status: "Отменено: изменение", dirty: true });
    expect(undone.lists.pages).toHaveLength(5);
    expect(undone.selection.size).toBe(0);
  });

  it("an undone live edit leaves the lists and selections as they are", () => {
    const state = {
      ...initialWorkspaceState("edit"),
      lists: lists(3),
      selected: { kind: "object" as const, page: 0, index: 2 },
    };
    const history = { ...EMPTY_HISTORY, redoList: [snapshotEntry(lists(1))] };
    const undone = historyStepped(state, { step: { history }, status: "Отменено: правка содержимого" });
    expect(undone.lists).toBe(state.lists);
    expect(undone.selected).toBe(state.selected);
    expect(undone.history).toBe(history);
  });

  it.each([
    { lost: 0, placed: 0, failed: false, dirty: false, status: "Вернулось как при открытии" },
    { lost: 2, placed: 0, failed: false, dirty: true, status: "(2) остались в документе" },
    { lost: 0, placed: 1, failed: false, dirty: true, status: "вставленные надписи и картинки остались в документе" },
    { lost: 0, placed: 0, failed: true, dirty: true, status: "часть правок отменить не удалось" },
  ])("reverting with $lost lost edits, $placed placed, failed $failed", ({ lost, placed, failed, dirty, status }) => {
    const opening = lists(2);
    const state: WorkspaceState = {
      ...initialWorkspaceState(),
      lists: lists(6),
      openingSnapshot: opening,
      placedLive: placed,
      history: { history: [snapshotEntry(opening)], redoList: [], lostLiveEdits: lost },
    };
    const reverted = revertedToOpened(state, { failed });
    expect(reverted.lists).toBe(opening);
    expect(reverted.history).toEqual({ history: [], redoList: [], lostLiveEdits: lost });
    expect(reverted.dirty).toBe(dirty);
    expect(say(reverted.status, t)).toContain(status);
  });
});
