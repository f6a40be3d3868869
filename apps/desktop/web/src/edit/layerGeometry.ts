// Where a page's object groups lie on the page as shown, and which group a
// point on the layer means.
import { rotateRect, type BoxRect } from "../shared/geometry";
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
  const sideways = Math.abs(Math.round(f.rotationDeg / 90)) % 2 === 1;
  return sideways ? { A: f.pageHeightPt, C: f.pageWidthPt } : { A: f.pageWidthPt, C: f.pageHeightPt };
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

/** The first member of the group a point (pixels, relative to the layer) hits, or null. */
export function hitTest(groups: readonly ObjectGroup[], f: LayerFrame, px: number, py: number): number | null {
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
