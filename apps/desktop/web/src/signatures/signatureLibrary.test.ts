import { describe, expect, it } from "vitest";
import { EMPTY_HISTORY, pushEntry, snapshotEntry } from "../workspace/history";
import type { PlanLists } from "../workspace/model";
import { initialWorkspaceState, type SignatureEntry, type WorkspaceState } from "../workspace/state";
import { mergeLibrary, unusedHiddenPictures, withoutSignature } from "./signatureLibrary";

const entry = (id: number, extra: Partial<SignatureEntry> = {}): SignatureEntry => ({
  id,
  width: 2,
  height: 1,
  rgba: new Uint8Array(8),
  inkCoverage: 0.1,
  hidden: false,
  ...extra,
});
const stamp = (signature: number, pageKey: number) => ({
  signature,
  pageKey,
  x: 0,
  y: 0,
  width: 0.3,
  rotationDeg: 0,
  opacity: 1,
});

function stateWith(signatures: SignatureEntry[], stamps: ReturnType<typeof stamp>[]): WorkspaceState {
  const pages = [1, 2, 3].map((key, i) => ({ key, source: 1, pageIndex: i, rotationDeg: 0 }));
  const lists: PlanLists = { pages, stamps, markups: [], cuts: new Set() };
  return { ...initialWorkspaceState("annotate"), signatures, lists };
}

describe("the signature library in a tab", () => {
  it("loading merges: entries added meanwhile stay, a saved signature already listed is skipped", () => {
    const meanwhile = [entry(1, { storeKey: "sig-a" }), entry(2, { hidden: true }), entry(3)];
    const loaded = [entry(7, { storeKey: "sig-a" }), entry(8, { storeKey: "sig-b" })];
    expect(mergeLibrary(meanwhile, loaded).map((e) => e.id)).toEqual([1, 2, 3, 8]);
    expect(mergeLibrary([], loaded).map((e) => e.id)).toEqual([7, 8]);
  });

  it("removing a signature takes its stamps off every page, marks the tab changed and keeps others' stamps", () => {
    const state = {
      ...stateWith([entry(1, { storeKey: "k" }), entry(2)], [stamp(1, 1), stamp(2, 2), stamp(1, 3)]),
      pendingSignature: 1,
      selected: { kind: "stamp" as const, index: 0 },
    };
    const next = withoutSignature(state, 1);
    expect(next.lists.stamps).toEqual([stamp(2, 2)]);
    expect(next.dirty).toBe(true);
    expect(next.pendingSignature).toBeNull();
    expect(next.selected).toBeNull();
    // The picture stays, hidden, for stamps the history still holds.
    expect(next.signatures.find((e) => e.id === 1)).toMatchObject({ hidden: true, storeKey: undefined });
    expect(next.history).toBe(state.history);
  });

  it("a hidden picture leaves only when no stamp needs it, now or in the undo and redo lists", () => {
    const signatures = [entry(1, { hidden: true }), entry(2, { hidden: true }), entry(3, { hidden: true }), entry(4)];
    const state = stateWith(signatures, [stamp(1, 1)]);
    const earlier: PlanLists = { ...state.lists, stamps: [stamp(2, 1)] };
    const withHistory = { ...state, history: pushEntry(EMPTY_HISTORY, snapshotEntry(earlier, "Текст добавлен")) };
    expect(unusedHiddenPictures(withHistory)).toEqual([3]);
    expect(
      unusedHiddenPictures({ ...withHistory, history: { ...EMPTY_HISTORY, redoList: [snapshotEntry(earlier)] } }),
    ).toEqual([3]);
    expect(unusedHiddenPictures(state)).toEqual([2, 3]);
  });
});
