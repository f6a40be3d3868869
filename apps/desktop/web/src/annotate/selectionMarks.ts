// Marks from the page's text selection (the context menu's "Подсветить",
// "Подчеркнуть", "Зачеркнуть"): the selection's strips on the pages, each
// finished as a gesture of the chosen tool.
import { boxToFractions, contentBox, type BoxRect, type Rect } from "../shared/geometry";
import type { Store } from "../shared/store";
import { setStatus, type WorkspaceState } from "../workspace/state";
import { drawLineMark } from "./markActions";

export type SelectionStrip = { page: number; rect: Rect };

/**
 * A client rectangle as a strip of the page whose paper holds its centre, or
 * null; each paper is given by its content box (inside its border).
 */
export function stripOf(r: BoxRect, papers: ReadonlyArray<{ page: number; box: BoxRect }>): SelectionStrip | null {
  if (r.width < 0.5 || r.height < 0.5) return null;
  const cx = r.left + r.width / 2;
  const cy = r.top + r.height / 2;
  const hit = papers.find(
    ({ box }) => cx >= box.left && cx <= box.left + box.width && cy >= box.top && cy <= box.top + box.height,
  );
  if (!hit) return null;
  const { box } = hit;
  const onPaper = { left: r.left - box.left, top: r.top - box.top, width: r.width, height: r.height };
  return { page: hit.page, rect: boxToFractions(onPaper, box) };
}

/** The strips of the document's current text selection. */
export function selectionStrips(doc: Document = document): SelectionStrip[] {
  const selection = doc.getSelection();
  if (!selection || selection.rangeCount === 0) return [];
  const papers = [...doc.querySelectorAll<HTMLElement>(".page-cell")].flatMap((cell) => {
    const paper = cell.querySelector(".page-paper");
    return paper ? [{ page: Number(cell.dataset.page) - 1, box: contentBox(paper) }] : [];
  });
  const strips: SelectionStrip[] = [];
  for (let i = 0; i < selection.rangeCount; i++) {
    for (const r of selection.getRangeAt(i).getClientRects()) {
      const strip = stripOf(r, papers);
      if (strip) strips.push(strip);
    }
  }
  return strips;
}

/** Each strip finished as a gesture of the tool; without strips the status asks for a selection. */
export function markFromStrips(store: Store<WorkspaceState>, tool: string, strips: unknown): void {
  const list = Array.isArray(strips) ? (strips as SelectionStrip[]) : [];
  if (list.length === 0) {
    store.dispatch(setStatus, "Сначала выделите текст на странице");
    return;
  }
  for (const { page, rect } of list) store.dispatch(drawLineMark, { tool, page, rect });
  document.getSelection()?.removeAllRanges();
}
