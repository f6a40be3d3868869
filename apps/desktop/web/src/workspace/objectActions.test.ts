import { describe, expect, it } from "vitest";
import type { PageObjectInfo } from "../engine/wire";
import { withFrame } from "./frame";
import type { ObjectOpEntry } from "./history";
import {
  fullRecordsFetched,
  liveEditApplied,
  liveEditSent,
  markSourceEdited,
  objectCreated,
  objectPlaced,
  toggleContours,
} from "./objectActions";
import { initialWorkspaceState, type WorkspaceState } from "./state";

const object = (index: number, extra: Partial<PageObjectInfo> = {}): PageObjectInfo => ({
  index,
  kind: "text",
  x: 10,
  y: 10,
  width: 50,
  height: 12,
  ...extra,
});
const KEY = "1:0";
const tab = (changes: Partial<WorkspaceState> = {}): WorkspaceState => ({
  ...initialWorkspaceState("edit"),
  objects: new Map([[KEY, [object(0), object(1)]]]),
  ...changes,
});
const hide = (index: number, hidden: boolean): ObjectOpEntry => ({ index, op: { kind: "setHidden", hidden } });

describe("page-object actions", () => {
  it("a document counts as changed live once; marking it again changes nothing", () => {
    const once = markSourceEdited(tab(), 2);
    expect([...once.editedSources]).toEqual([2]);
    expect(markSourceEdited(once, 2)).toBe(once);
  });

  it.each([
    { name: "hiding adds to the page's hidden set", before: [], done: [hide(1, true)], after: [1] },
    { name: "showing the last hidden object drops the set", before: [1], done: [hide(1, false)], after: undefined },
  ])("$name; the page draws again and its document counts as changed", ({ before, done, after }) => {
    const hidden = before.length > 0 ? new Map([[KEY, new Set(before)]]) : new Map();
    const sent = liveEditSent(tab({ hiddenObjects: hidden, revisions: new Map([[KEY, 4]]) }), {
      label: "Применяю правку",
    });
    expect(sent.busyLabel).toBe("Применяю правку");
    const next = liveEditApplied(sent, { key: KEY, source: 1, done, objects: [object(0)] });
    expect(next.hiddenObjects.get(KEY) && [...next.hiddenObjects.get(KEY)!]).toEqual(after);
    expect(next).toMatchObject({ dirty: true, busyLabel: null, editedSources: new Set([1]) });
    expect(next.revisions.get(KEY)).toBe(5);
  });

  it("an edit the document refused leaves the tab as it was: not unsaved, same list, picture and hidden set", () => {
    const before = tab({ hiddenObjects: new Map([[KEY, new Set([1])]]), revisions: new Map([[KEY, 4]]) });
    const sent = liveEditSent(before, { label: "Применяю правку" });
    const next = liveEditApplied(sent, { key: KEY, source: 1, done: [], objects: [object(0)] });
    expect(next).toEqual({ ...before, busyLabel: null });
  });

  it("a list the document could not give again is dropped, so it is asked for anew", () => {
    const next = liveEditApplied(tab(), { key: KEY, source: 1, done: [hide(0, true)], objects: undefined });
    expect(next.objects.has(KEY)).toBe(false);
  });

  it("full records replace only their objects, and not on a page whose list went meanwhile", () => {
    const full = new Map([[1, object(1, { text: "Итого", fill: { color: [1, 0, 0], alpha: 1 } })]]);
    const next = fullRecordsFetched(tab(), { key: KEY, full });
    expect(next.objects.get(KEY)!.map((o) => o.text)).toEqual([undefined, "Итого"]);
    const gone = tab({ objects: new Map() });
    expect(fullRecordsFetched(gone, { key: KEY, full })).toBe(gone);
  });

  it("a placed object counts its page's first edit and becomes the selection, opening the closed inspector", () => {
    const placed = objectPlaced(tab({ objects: new Map() }), { key: KEY, objects: [object(0), object(1), object(2)] });
    expect(placed.revisions.get(KEY)).toBe(1);
    expect(placed.objects.get(KEY)).toHaveLength(3);
    const closed = withFrame(placed, { inspectorClosed: true });
    const created = objectCreated(closed, { page: 3, index: 2, status: "Надпись поставлена" });
    expect(created.selected).toEqual({ kind: "object", page: 3, index: 2 });
    expect(created.frame.inspectorClosed).toBe(false);
    expect(created.status).toBe("Надпись поставлена");
  });

  it("switching contours drops the selected object", () => {
    const state = tab({ selected: { kind: "object", page: 0, index: 1 } });
    expect(toggleContours(state)).toMatchObject({ contours: !state.contours, selected: null });
  });
});
