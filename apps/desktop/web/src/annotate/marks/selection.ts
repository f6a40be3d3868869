// Which mark is selected. Selections are exclusive: selecting any mark
// clears every other selection, so Delete, a colour choice and the settings
// bar always act on the one mark shown selected.
import type { Rgb } from "../../engine/editPlan";

export type MarkSource = "annotation" | "drawing" | "callout" | "markup" | "stamp";

export type MarkSelection = {
  selectedAnnotation: number | null;
  selectedDrawing: number | null;
  selectedCallout: number | null;
  selectedMarkup: number | null;
  selectedStamp: number | null;
};

export const NO_SELECTION: MarkSelection = {
  selectedAnnotation: null,
  selectedDrawing: null,
  selectedCallout: null,
  selectedMarkup: null,
  selectedStamp: null,
};

const FIELD: Record<MarkSource, keyof MarkSelection> = {
  annotation: "selectedAnnotation",
  drawing: "selectedDrawing",
  callout: "selectedCallout",
  markup: "selectedMarkup",
  stamp: "selectedStamp",
};

/** Selects one mark (or, with null, clears that kind's selection); every other selection is cleared. */
export function selectMark<S extends MarkSelection>(state: S, source: MarkSource, index: number | null): S {
  if (index === null) return state[FIELD[source]] === null ? state : { ...state, [FIELD[source]]: null };
  return { ...state, ...NO_SELECTION, [FIELD[source]]: index };
}

/** The placed mark the bar and colour choices act on: drawing, callout, markup, then annotation. */
export function firstSelectedPlaced(
  sel: MarkSelection,
): { source: Exclude<MarkSource, "stamp">; index: number } | null {
  if (sel.selectedDrawing !== null) return { source: "drawing", index: sel.selectedDrawing };
  if (sel.selectedCallout !== null) return { source: "callout", index: sel.selectedCallout };
  if (sel.selectedMarkup !== null) return { source: "markup", index: sel.selectedMarkup };
  if (sel.selectedAnnotation !== null) return { source: "annotation", index: sel.selectedAnnotation };
  return null;
}

type Colored = { color: Rgb };
export type MarkLists = {
  annotations: readonly (Colored & { kind: string })[];
  drawings: readonly (Colored & { width: number })[];
  callouts: readonly Colored[];
  markups: readonly (Colored & { kind: string })[];
};

/** What the settings bar shows for the selected placed mark: its tool id, colour and (drawing) width. */
export function shownStyle(sel: MarkSelection, lists: MarkLists): { tool: string; color: Rgb; width?: number } | null {
  const first = firstSelectedPlaced(sel);
  if (!first) return null;
  switch (first.source) {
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
  }
}

/** A list with one entry replaced by a patch (the same list when the index is out of range). */
export function patchAt<T>(list: readonly T[], index: number, patch: Partial<T>): readonly T[] {
  if (index < 0 || index >= list.length) return list;
  return list.map((item, i) => (i === index ? { ...item, ...patch } : item));
}
