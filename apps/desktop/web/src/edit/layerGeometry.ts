// Where a page's object groups lie on the page as shown, and which group a
// point on the layer means.
import { isSideways, rotateRect, type BoxRect } from "../shared/geometry";
import type { Translate } from "../i18n";
import type { ObjectGroup } from "./grouping";

export const MIN_HIT_PX = 8;
const PAGE_SLACK = 1.02;

export type HandleId = "nw" | "n" | "ne" | "e" | "se" | "s" | "sw" | "w";
export const HANDLES: readonly { id: HandleId; x: number; y: number; cursor: string }[] = [
  { id: "nw", x: 0, y: 0, cursor: "nwse-resize" },
  { id: "n", x: 0.5, y: 0, cursor: "ns-resize" },
  { id: "ne", x: 1, y: 0, cursor: "nesw-resize" },
  { id: "e", x: 1, y: 0.5, cursor: "ew-resize" },
  { id: "se", x: 1, y: 1, cursor: "nwse-resize" },
  { id: "s", x: 0.5, y: 1, cursor: "ns-resize" },
  { id: "sw", x: 0, y: 1, cursor: "nesw-resize" },
  { id: "w", x: 0, y: 0.5, cursor: "ew-resize" },
];

export type LayerFrame = {
  paper: { width: number; height: number };
  pageWidthPt: number;
  pageHeightPt: number;
  rotationDeg: number;
};

/** The shown page's size in points (A across, C down). */
export function shownSize(f: LayerFrame): { A: number; C: number } {
  return isSideways(f.rotationDeg) ? { A: f.pageHeightPt, C: f.pageWidthPt } : { A: f.pageWidthPt, C: f.pageHeightPt };
}

/** A group's box in pixels of the paper (origin top-left). */
export function pixelBox(group: { x: number; y: number; width: number; height: number }, f: LayerFrame): BoxRect {
  const { A, C } = shownSize(f);
  const r = rotateRect(group, f.rotationDeg, f.pageWidthPt, f.pageHeightPt);
  return {
    left: (r.x / A) * f.paper.width,
    top: (1 - (r.y + r.height) / C) * f.paper.height,
    width: (r.width / A) * f.paper.width,
    height: (r.height / C) * f.paper.height,
  };
}

/** The side of a resize handle in pixels, as the page's styles draw it. */
export const HANDLE_PX = 9;

/**
 * Where a handle of a frame sits (its centre, pixels relative to the layer).
 * Handles sit on the frame's edges; on an axis where the frame is thinner
 * than three handles, the handles of its two edges on that axis sit outside
 * what a press on the object hits, so a thin object (a rule, a heading at a
 * small zoom) is moved by a press anywhere on it, never resized by mistake.
 */
export function handleCentre(box: BoxRect, handle: { x: number; y: number }): { left: number; top: number } {
  const along = (start: number, extent: number, at: number) => {
    if (at === 0.5 || extent >= 3 * HANDLE_PX) return start + at * extent;
    const reach = Math.max(0, (MIN_HIT_PX - extent) / 2) + HANDLE_PX / 2;
    return at === 0 ? start - reach : start + extent + reach;
  };
  return { left: along(box.left, box.width, handle.x), top: along(box.top, box.height, handle.y) };
}

/**
 * How far the backend moves a hidden object up (points of the unrotated
 * page): it keeps its place on the page, out of sight.
 */
export const HIDDEN_SHIFT_PT = 100_000;

/**
 * The groups as the layer draws and hits them: a hidden group where it lay
 * before it was hidden, so its dashed box can be seen and clicked.
 */
export function groupsInPlace(groups: readonly ObjectGroup[], hidden: ReadonlySet<number>): readonly ObjectGroup[] {
  if (hidden.size === 0) return groups;
  return groups.map((g) => (g.members.length > 0 && hidden.has(g.members[0]) ? { ...g, y: g.y - HIDDEN_SHIFT_PT } : g));
}

/**
 * The first member of the group a point (pixels, relative to the layer) hits,
 * or null: the smallest group there, but the `selected` one when the point is
 * on it (a text just placed over other lines is dragged, not a line beneath).
 */
export function hitTest(
  groups: readonly ObjectGroup[],
  f: LayerFrame,
  px: number,
  py: number,
  selected: number | null = null,
): number | null {
  let best: { first: number; area: number } | null = null;
  for (let i = groups.length - 1; i >= 0; i--) {
    const g = groups[i];
    if (g.members.length === 0) continue;
    const b = pixelBox(g, f);
    if (b.width > PAGE_SLACK * f.paper.width || b.height > PAGE_SLACK * f.paper.height) continue;
    const w = Math.max(b.width, MIN_HIT_PX),
      h = Math.max(b.height, MIN_HIT_PX);
    const left = b.left - (w - b.width) / 2,
      top = b.top - (h - b.height) / 2;
    if (px < left || px > left + w || py < top || py > top + h) continue;
    if (g.members[0] === selected) return selected;
    const area = Math.max(b.width, 0.01) * Math.max(b.height, 0.01);
    if (!best || area < best.area) best = { first: g.members[0], area };
  }
  return best ? best.first : null;
}

/** The label of an object kind in the translator's language. */
export function objectKindLabel(kind: string, t: Translate): string {
  switch (kind) {
    case "text":
      return t("Текст");
    case "path":
      return t("Контур");
    case "image":
      return t("Изображение");
    case "shading":
      return t("Градиент");
    case "form":
      return t("Вложенная форма");
    default:
      return t("Неизвестный объект");
  }
}
