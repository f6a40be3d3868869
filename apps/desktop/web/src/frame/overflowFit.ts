// Which of a row's items stand in the row when the row is narrower than all
// of them: the items kept in the row come first, then the others in their
// order while they fit; the rest go behind the "Ещё ▾" control, whose own
// width is kept free. Every item keeps its place in the order.

export type RowItemKind = "tool" | "sep" | "hint";

/** A hint left less room than this would show a letter or two: it stands out instead. */
export const HINT_MIN_WIDTH = 80;

export type FitInput = {
  /** The kind of each item, in order. */
  kinds: readonly RowItemKind[];
  /** The width each item takes (a hint's is not counted: it shrinks into what is left). */
  widths: readonly number[];
  /** Items that stay in the row while they fit at all (the main action). */
  keep?: readonly boolean[];
  /** The row's width. */
  room: number;
  /** The space between two items. */
  gap: number;
  /** The width of the overflow control. */
  more: number;
};

/** For each item, whether it stands in the row; all do when everything fits. */
export function fitRow({ kinds, widths, keep = [], room, gap, more }: FitInput): boolean[] {
  const measured = kinds.flatMap((kind, i) => (kind === "hint" ? [] : [widths[i]]));
  const whole = measured.reduce((sum, width) => sum + width, 0) + gap * Math.max(0, measured.length - 1);
  if (whole <= room) {
    const hints = kinds.filter((kind) => kind === "hint").length;
    const forHints = room - whole - gap * hints;
    return kinds.map((kind) => kind !== "hint" || forHints >= HINT_MIN_WIDTH * hints);
  }
  const shown = kinds.map(() => false);
  let left = room - more - gap;
  let count = 0;
  const take = (i: number) => {
    const add = widths[i] + (count > 0 ? gap : 0);
    if (add > left) return false;
    left -= add;
    count++;
    shown[i] = true;
    return true;
  };
  kinds.forEach((kind, i) => kind === "tool" && keep[i] && take(i));
  for (let i = 0; i < kinds.length; i++) {
    if (kinds[i] === "hint" || shown[i] || (kinds[i] === "tool" && keep[i])) continue;
    if (!take(i)) break;
  }
  // A separator stands only between two tools of the row.
  const tools = kinds.map((kind, i) => kind === "tool" && shown[i]);
  return shown.map((on, i) => on && (kinds[i] !== "sep" || sepBetweenTools(tools, i)));
}

/** Whether a separator at `index` has a tool on both sides, given which items are tools. */
export function sepBetweenTools(tools: readonly boolean[], index: number): boolean {
  return tools.slice(0, index).some(Boolean) && tools.slice(index + 1).some(Boolean);
}
