// Each tab keeps its own text selection while it is put away. A selection
// left in a hidden tab was still copied by Ctrl+C from the tab shown, and
// once its tab came back the web engine no longer painted it: it is taken out
// of the document when its tab is hidden and put back when the tab is shown.
import { useLayoutEffect, useRef, type RefObject } from "react";

export type KeptSelection = { anchor: Node; anchorOffset: number; focus: Node; focusOffset: number };

/** Takes the document's selection out of `panel` (a tab being hidden): it is returned, and nothing stays selected. */
export function putSelectionAway(panel: Element, selection: Selection | null = getSelection()): KeptSelection | null {
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return null;
  const { anchorNode, anchorOffset, focusNode, focusOffset } = selection;
  if (!anchorNode || !focusNode || !panel.contains(anchorNode) || !panel.contains(focusNode)) return null;
  selection.removeAllRanges();
  return { anchor: anchorNode, anchorOffset, focus: focusNode, focusOffset };
}

/** Puts a kept selection back when its tab is shown again, unless its text has gone from the tab meanwhile. */
export function bringSelectionBack(
  panel: Element,
  kept: KeptSelection | null | undefined,
  selection: Selection | null = getSelection(),
): void {
  if (!kept || !selection || !panel.contains(kept.anchor) || !panel.contains(kept.focus)) return;
  const fits = (node: Node, offset: number) =>
    offset <= (node.nodeType === Node.TEXT_NODE ? (node as Text).length : node.childNodes.length);
  if (!fits(kept.anchor, kept.anchorOffset) || !fits(kept.focus, kept.focusOffset)) return;
  selection.setBaseAndExtent(kept.anchor, kept.anchorOffset, kept.focus, kept.focusOffset);
}

/** Keeps each tab's selection while it is hidden; `panelOf` finds a tab's panel in the shell. */
export function useTabSelections(active: number, panelOf: RefObject<(id: number) => Element | null>): void {
  const kept = useRef(new Map<number, KeptSelection | null>());
  const shown = useRef(active);
  useLayoutEffect(() => {
    const was = shown.current;
    shown.current = active;
    if (was === active) return;
    const hidden = panelOf.current?.(was);
    if (hidden) kept.current.set(was, putSelectionAway(hidden));
    else kept.current.delete(was);
    const panel = panelOf.current?.(active);
    if (panel) bringSelectionBack(panel, kept.current.get(active));
    kept.current.delete(active);
    for (const id of kept.current.keys()) if (!panelOf.current?.(id)) kept.current.delete(id);
  }, [active, panelOf]);
}
