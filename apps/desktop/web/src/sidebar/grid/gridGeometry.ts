// The page grid's geometry and its selection rules, free of the DOM.

const CELL_WIDTH = 168;
const CELL_HEIGHT = 232;
const CELL_GAP = 14;
export const PITCH_X = CELL_WIDTH + CELL_GAP;
export const PITCH_Y = CELL_HEIGHT + CELL_GAP;
export const GRID_PICTURE_WIDTH = 260;
export const DRAG_START_PX = 5;
const AUTO_SCROLL_STEP = 18;
export const AUTO_SCROLL_MS = 16;
const AUTO_SCROLL_EDGE = 60;

export function gridColumns(gridWidth: number): number {
  return Math.max(1, Math.floor((gridWidth + CELL_GAP) / PITCH_X));
}

/** The paper box of a cell for a page of displayed aspect width / height. */
export function paperBox(aspect: number): { width: number; height: number } {
  const maxWidth = CELL_WIDTH - 16;
  const maxHeight = CELL_HEIGHT - 42;
  const height = maxWidth / aspect;
  return height > maxHeight ? { width: maxHeight * aspect, height: maxHeight } : { width: maxWidth, height };
}

/** Plan positions of the cells that exist for a grid scrolled to `scrollTop`. */
export function visibleCells(
  scrollTop: number,
  viewHeight: number,
  columns: number,
  count: number,
): { first: number; last: number } {
  const firstRow = Math.max(0, Math.floor(scrollTop / PITCH_Y) - 2);
  const rows = Math.ceil(viewHeight / PITCH_Y) + 4;
  const first = Math.min(count, firstRow * columns);
  const last = Math.min(count, (firstRow + rows) * columns) - 1;
  return { first, last };
}

/** The insertion position under a point of the grid's content (0..count). */
export function dropPosition(x: number, y: number, columns: number, count: number): number {
  const column = Math.min(Math.max(Math.floor(x / PITCH_X), 0), columns - 1);
  const row = Math.max(0, Math.floor(y / PITCH_Y));
  const position = row * columns + column + (x - column * PITCH_X > CELL_WIDTH / 2 ? 1 : 0);
  return Math.min(Math.max(position, 0), count);
}

export type GridSelection = { selection: ReadonlySet<number>; anchor: number | null };

function range(from: number, to: number): number[] {
  const out: number[] = [];
  for (let i = Math.min(from, to); i <= Math.max(from, to); i += 1) out.push(i);
  return out;
}

/** A click: Shift extends from the anchor, Cmd or Ctrl toggles, a plain click selects one. */
export function clickSelection(
  current: GridSelection,
  clicked: number,
  keys: { shift: boolean; toggle: boolean },
): GridSelection {
  if (keys.shift && current.anchor !== null) {
    return { selection: new Set([...current.selection, ...range(current.anchor, clicked)]), anchor: current.anchor };
  }
  if (keys.toggle) {
    const selection = new Set(current.selection);
    if (selection.has(clicked)) selection.delete(clicked);
    else selection.add(clicked);
    return { selection, anchor: clicked };
  }
  return { selection: new Set([clicked]), anchor: clicked };
}

const KEY_STEPS: Record<string, (columns: number, count: number) => number> = {
  ArrowRight: () => 1,
  ArrowLeft: () => -1,
  ArrowDown: (columns) => columns,
  ArrowUp: (columns) => -columns,
  Home: (_, count) => -count,
  End: (_, count) => count,
};

/** A key move from the anchor; null for keys the grid does not handle. */
export function keySelection(
  current: GridSelection,
  key: string,
  shift: boolean,
  columns: number,
  count: number,
): (GridSelection & { target: number }) | null {
  const step = KEY_STEPS[key];
  if (!step || count === 0) return null;
  const from = current.anchor ?? 0;
  const target = Math.min(Math.max(from + step(columns, count), 0), count - 1);
  const selection = shift ? new Set([...current.selection, ...range(from, target)]) : new Set([target]);
  return { selection, anchor: target, target };
}

/** The scroll offset that shows a cell's row, or null when it is in view. */
export function scrollForCell(position: number, columns: number, scrollTop: number, viewHeight: number): number | null {
  const top = Math.floor(position / columns) * PITCH_Y;
  if (top < scrollTop) return top;
  if (top + PITCH_Y > scrollTop + viewHeight) return top + PITCH_Y - viewHeight;
  return null;
}

/** The auto-scroll step for a pointer at `y` in a grid view `height` high: -18, 0 or +18. */
export function autoScrollStep(y: number, height: number): number {
  if (y < AUTO_SCROLL_EDGE) return -AUTO_SCROLL_STEP;
  if (y > height - AUTO_SCROLL_EDGE) return AUTO_SCROLL_STEP;
  return 0;
}
