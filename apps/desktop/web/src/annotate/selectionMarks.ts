// Marks from the page's text selection (the context menu's "Подсветить",
// "Подчеркнуть", "Зачеркнуть"): the selection's strips on the pages, the
// strips of one text line joined into one (a page that draws every glyph
// apart gives a strip per glyph), each finished as a gesture of the chosen
// tool.
import {
  boxToFractions,
  contentBox,
  fractionsToPoints,
  normalizeDeg,
  pointsToFractions,
  turnedSize,
  type BoxRect,
  type Rect,
  type Size,
} from "../shared/geometry";
import type { Store } from "../shared/store";
import { shownPageSize } from "../workspace/selectors";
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

/** A page as the text runs on it: its whole turn (its own and the plan's) and its shown size in points. */
export type TextFrame = { turn: number; shown: Size };

/**
 * Strips that follow each other along one text line, joined into one: the
 * next strip continues the line when it lies level with it (overlapping
 * over half the lower height), does not start back before the line, and
 * leaves a gap of at most one and a half line heights. Worked in the
 * page's unrotated points, where text runs along its lines whatever the
 * page's turn; order kept.
 */
export function joinLineStrips(
  strips: readonly SelectionStrip[],
  frameOf: (page: number) => TextFrame | null,
): SelectionStrip[] {
  const out: Array<{ page: number; box: Rect; frame: TextFrame | null }> = [];
  for (const { page, rect } of strips) {
    const frame = frameOf(page);
    const box = frame ? fractionsToPoints(rect, frame.turn, frame.shown) : rect;
    const last = out[out.length - 1];
    if (last && frame && last.page === page && continuesLine(last.box, box)) {
      const left = Math.min(last.box.x, box.x);
      const bottom = Math.min(last.box.y, box.y);
      const right = Math.max(last.box.x + last.box.width, box.x + box.width);
      const top = Math.max(last.box.y + last.box.height, box.y + box.height);
      last.box = { x: left, y: bottom, width: right - left, height: top - bottom };
    } else out.push({ page, box, frame });
  }
  return out.map(({ page, box, frame }) => ({
    page,
    rect: frame ? pointsToFractions(box, frame.turn, turnedSize(frame.shown, frame.turn)) : box,
  }));
}

function continuesLine(line: Rect, next: Rect): boolean {
  const level = Math.min(line.y + line.height, next.y + next.height) - Math.max(line.y, next.y);
  if (level < Math.min(line.height, next.height) / 2) return false;
  const height = Math.max(line.height, next.height);
  const gap = next.x - (line.x + line.width);
  return next.x >= line.x - height && gap <= 1.5 * height;
}

/** The text frame of the page at a plan position, or null outside the plan. */
export function textFrameAt(state: WorkspaceState, position: number): TextFrame | null {
  const planned = state.lists.pages[position];
  if (!planned) return null;
  const own = state.documents.get(planned.source)?.pages[planned.pageIndex]?.rotationDeg ?? 0;
  return { turn: normalizeDeg(own + planned.rotationDeg), shown: shownPageSize(state, position) };
}

/**
 * One mark of the tool per text line of the strips; without strips the
 * status asks for a selection.
 */
export function markFromStrips(store: Store<WorkspaceState>, tool: string, strips: unknown): void {
  const list = Array.isArray(strips) ? (strips as SelectionStrip[]) : [];
  if (list.length === 0) {
    store.dispatch(setStatus, "Сначала выделите текст на странице");
    return;
  }
  const state = store.get();
  for (const { page, rect } of joinLineStrips(list, (page) => textFrameAt(state, page)))
    store.dispatch(drawLineMark, { tool, page, rect });
  document.getSelection()?.removeAllRanges();
}
