// What the settings bar shows for the selected placed mark, and the list
// edit that restyles it.
import type { Rgb } from "../../engine/editPlan";
import type { MarkKind } from "../../workspace/selection";

type Colored = { color: Rgb };
export type MarkLists = {
  annotations: readonly (Colored & { kind: string })[];
  drawings: readonly (Colored & { width: number })[];
  callouts: readonly Colored[];
  markups: readonly (Colored & { kind: string })[];
};

/** What the settings bar shows for the selected placed mark: its tool id, colour and (drawing) width. */
export function shownStyle(
  first: { kind: MarkKind; index: number } | null,
  lists: MarkLists,
): { tool: string; color: Rgb; width?: number } | null {
  if (!first) return null;
  switch (first.kind) {
    case "drawing": {
      const d = lists.drawings[first.index];
      return d ? { tool: "draw", color: d.color, width: d.width } : null;
    }
    case "callout": {
      const c = lists.callouts[first.index];
      return c ? { tool: "callout", color: c.color } : null;
    }
    case "markup": {
      const m = lists.markups[first.index];
      return m ? { tool: m.kind, color: m.color } : null;
    }
    case "annotation": {
      const a = lists.annotations[first.index];
      return a ? { tool: a.kind === "strikeout" ? "strike" : a.kind, color: a.color } : null;
    }
    default:
      return null;
  }
}

/** A list with one entry replaced by a patch (the same list when the index is out of range). */
export function patchAt<T>(list: readonly T[], index: number, patch: Partial<T>): readonly T[] {
  if (index < 0 || index >= list.length) return list;
  return list.map((item, i) => (i === index ? { ...item, ...patch } : item));
}
