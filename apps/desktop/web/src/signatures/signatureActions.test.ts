import { describe, expect, it } from "vitest";
import {
  chooseSignature,
  editStampText,
  moveStamp,
  resizeStamp,
  signatureAdded,
  signaturePlaced,
  textFailed,
} from "./signatureActions";
import type { PlacedStamp } from "../workspace/model";
import { initialWorkspaceState, type SignatureEntry, type WorkspaceState } from "../workspace/state";

const entry = (id: number, hidden = false): SignatureEntry => ({
  id,
  width: 400,
  height: 100,
  rgba: new Uint8Array(),
  inkCoverage: 0.1,
  hidden,
});
const stamp = (signature: number, extra: Partial<PlacedStamp> = {}): PlacedStamp => ({
  signature,
  pageKey: 1,
  x: 0.2,
  y: 0.3,
  width: 0.4,
  rotationDeg: 0,
  opacity: 1,
  ...extra,
});
const tab = (stamps: PlacedStamp[] = []): WorkspaceState => ({
  ...initialWorkspaceState("annotate"),
  signatures: [entry(1), entry(2, true)],
  lists: { pages: [{ source: 1, pageIndex: 0, rotationDeg: 0, key: 1 }], stamps, markups: [], cuts: new Set() },
});

describe("signature actions", () => {
  it("a signature added or chosen puts the tool and the text popup away; none chosen keeps them", () => {
    const busy = { ...tab(), tool: "highlight" as const, textDraft: { page: 0, x: 0.1, y: 0.1 } };
    expect(signatureAdded(busy, entry(3))).toMatchObject({ pendingSignature: 3, tool: null, textDraft: null });
    expect(signatureAdded(busy, entry(3)).signatures.map((e) => e.id)).toEqual([1, 2, 3]);
    expect(chooseSignature(busy, null)).toMatchObject({ pendingSignature: null, tool: "highlight" });
  });

  it("a placed signature is the one selection and the choice is used up", () => {
    const state = { ...tab([stamp(1)]), pendingSignature: 1, selected: { kind: "markup" as const, index: 0 } };
    expect(signaturePlaced(state, 0)).toMatchObject({ pendingSignature: null, selected: { kind: "stamp", index: 0 } });
  });

  it("moving or sizing a stamp changes that stamp only and marks the tab changed; a missing stamp changes nothing", () => {
    const state = tab([stamp(1), stamp(1, { x: 0.6 })]);
    const moved = moveStamp(state, { index: 1, x: 0.7, y: 0.8 });
    expect(moved.lists.stamps.map(({ x, y }) => [x, y])).toEqual([
      [0.2, 0.3],
      [0.7, 0.8],
    ]);
    expect(moved.dirty).toBe(true);
    expect(resizeStamp(state, { index: 0, width: 0.1 }).lists.stamps[0].width).toBe(0.1);
    expect(moveStamp(state, { index: 5, x: 0, y: 0 })).toBe(state);
    expect(resizeStamp(state, { index: 5, width: 0.1 })).toBe(state);
  });

  it("a typed-text stamp opens its popup above its top edge with its text; a signature stamp does not", () => {
    const text = { value: "Согласовано", sizePt: 14, color: [0, 0, 0] as [number, number, number] };
    const state = tab([stamp(1), stamp(2, { text })]);
    const opened = editStampText(state, 1);
    expect(opened.selected).toEqual({ kind: "stamp", index: 1 });
    expect(opened.textDraft).toMatchObject({ page: 0, x: 0.2, stamp: 1, value: "Согласовано", sizePt: 14 });
    expect(opened.textDraft!.y).toBeGreaterThan(0.3);
    expect(editStampText(state, 0)).toBe(state);
  });

  it("a failed typed text keeps what was typed in the popup", () => {
    const state = { ...tab(), textDraft: { page: 0, x: 0.1, y: 0.1 } };
    const failed = textFailed(state, { error: "нет чернил", value: "Текст", sizePt: 12 });
    expect(failed).toMatchObject({ error: "нет чернил", textDraft: { page: 0, value: "Текст", sizePt: 12 } });
    expect(textFailed(tab(), { error: "x", value: "y", sizePt: 1 }).textDraft).toBeNull();
  });
});
