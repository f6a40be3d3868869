// Mark records and the geometry of callouts: what a finished gesture of
// each tool makes, where a new callout goes, and its arrow.
import type { AnnotationKind, MarkupKind, Rgb } from "../../engine/editPlan";
import { pixelMoveToFractions, type Rect } from "../../shared/geometry";
import { toolById } from "../../workspace/tools";

export type MarkPoint = { x: number; y: number };

export type AnnotationRecord = Rect & {
  kind: AnnotationKind;
  page: number;
  color: Rgb;
  opacity: number;
  contents: string;
};

export type MarkupRecord = Rect & { kind: MarkupKind; page: number; color: Rgb; opacity: number };

export type CalloutRecord = Rect & { page: number; tip: [number, number] | null; color: Rgb; contents: string };

const CALLOUT_MIN_WIDTH = 0.06;
const CALLOUT_MIN_HEIGHT = 0.025;
export const CALLOUT_FONT_PT = 11;
const CALLOUT_LINE_HEIGHT = 1.25;
export const CALLOUT_PADDING_PT = 2.5;
const CALLOUT_WIDTH = 0.3;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const clamp01 = (v: number) => clamp(v, 0, 1);

/** An annotation: a highlight at 0.45 opacity, every other kind opaque. */
export function annotationRecord(
  kind: AnnotationKind,
  page: number,
  rect: Rect,
  color: Rgb,
  contents = "",
): AnnotationRecord {
  return {
    kind,
    page,
    x: rect.x,
    y: rect.y,
    width: rect.width,
    height: rect.height,
    color,
    opacity: kind === "highlight" ? 0.45 : 1,
    contents,
  };
}

/** A markup: a highlight at 0.4 opacity, every other kind opaque. */
export function markupRecord(
  kind: MarkupKind,
  page: number,
  x: number,
  y: number,
  width: number,
  height: number,
  color: Rgb,
): MarkupRecord {
  return { kind, page, x, y, width, height, color, opacity: kind === "highlight" ? 0.4 : 1 };
}

/** Records with their page mapped anew; a record whose page maps to nothing is dropped. */
export function remapPages<T extends { page: number }>(
  records: readonly T[],
  map: (page: number) => number | null | undefined,
): T[] {
  const out: T[] = [];
  for (const record of records) {
    const page = map(record.page);
    if (page !== null && page !== undefined) out.push({ ...record, page });
  }
  return out;
}

export const COVER_STATUS = "Замазано: содержимое под ней уйдёт из файла при сохранении";
export const COVER_SCAN_STATUS = "Страница — картинка: замазка закрасит её, но пиксели под ней останутся в файле";
export const COVER_NESTED_STATUS =
  "Текст здесь лежит внутри вложенного объекта: замазка закроет его, но из файла не уберёт";

/**
 * What a finished drag of a text-line tool makes: an annotation in the
 * tool's colour and the status that reports it. Other tools make nothing
 * here (a cover goes through the history; see coverMark).
 */
export function lineMarkFromGesture(
  tool: string,
  page: number,
  rect: Rect,
  toolColor: Rgb,
): { record: AnnotationRecord; status: string } | null {
  const line = toolById(tool)?.annotation;
  return line ? { record: annotationRecord(line.kind, page, rect, toolColor), status: line.status } : null;
}

/** A note at the clicked point: no size, opaque, the typed text as its contents (an empty text is kept). */
export function noteRecord(page: number, x: number, y: number, color: Rgb, text: string): AnnotationRecord {
  return annotationRecord("note", page, { x, y, width: 0, height: 0 }, color, text);
}

/** The height in points a text needs in a callout box of that width. */
export function calloutTextHeight(text: string, boxWidthPt: number, fontSize = CALLOUT_FONT_PT): number {
  const perLine = Math.max(1, Math.floor((boxWidthPt - 2 * CALLOUT_PADDING_PT) / (fontSize * 0.55)));
  const lines = text.split(/\r?\n/).reduce((sum, line) => sum + Math.max(1, Math.ceil(line.length / perLine)), 0);
  return lines * fontSize * CALLOUT_LINE_HEIGHT + 2 * CALLOUT_PADDING_PT;
}

/**
 * A new callout for a click at (x, y): 0.3 of the page wide, as high as its
 * text needs (at most 0.4), beside the point (to its left past the middle),
 * its box kept inside the page.
 */
export function newCallout(
  page: number,
  x: number,
  y: number,
  text: string,
  color: Rgb,
  shownPt?: { width: number; height: number } | null,
): CalloutRecord {
  const W = shownPt?.width || 595;
  const H = shownPt?.height || 842;
  const height = Math.min(0.4, calloutTextHeight(text, CALLOUT_WIDTH * W) / H);
  const left = Math.min(0.7, clamp01(x > 0.45 ? x - CALLOUT_WIDTH - 0.02 : x + 0.02));
  const bottom = Math.min(1 - height, clamp01(y + 0.04));
  return {
    page,
    x: left,
    y: bottom,
    width: CALLOUT_WIDTH,
    height,
    tip: [clamp01(x), clamp01(y)],
    color,
    contents: text,
  };
}

/** Where the arrow leaves the box: the tip clamped into it. */
export function calloutArrowStart(box: Rect, tip: readonly [number, number]): [number, number] {
  return [clamp(tip[0], box.x, box.x + box.width), clamp(tip[1], box.y, box.y + box.height)];
}

/** The two outer points of an arrow head at `to`, or null when the shaft is shorter than 1 px. */
export function arrowHead(from: MarkPoint, to: MarkPoint, length = 9, angle = 0.45): [MarkPoint, MarkPoint] | null {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  if (Math.hypot(dx, dy) < 1) return null;
  const back = Math.atan2(-dy, -dx);
  const side = (a: number) => ({ x: to.x + length * Math.cos(back + a), y: to.y + length * Math.sin(back + a) });
  return [side(angle), side(-angle)];
}

/** A callout box resized by its lower-right handle: the top and left edges stay. */
export function resizeCallout(start: Rect, dx: number, dy: number): Rect {
  const top = start.y + start.height;
  const width = Math.min(1 - start.x, Math.max(CALLOUT_MIN_WIDTH, start.width + dx));
  const height = Math.min(top, Math.max(CALLOUT_MIN_HEIGHT, start.height - dy));
  const y = Math.max(0, Math.min(start.y + dy, top - CALLOUT_MIN_HEIGHT));
  return { x: start.x, y, width, height };
}

/** A mark dragged from its start by a pointer offset in pixels (y down), each coordinate kept within 0..1. */
export function dragMark(
  start: MarkPoint,
  dxPx: number,
  dyPx: number,
  paper: { width: number; height: number },
): MarkPoint {
  const move = pixelMoveToFractions(dxPx, dyPx, paper);
  return { x: clamp01(start.x + move.dx), y: clamp01(start.y + move.dy) };
}

/** A callout box dragged from its start by a pointer offset in pixels (y down): the whole box stays on the page. */
export function dragCallout(
  start: Rect,
  dxPx: number,
  dyPx: number,
  paper: { width: number; height: number },
): MarkPoint {
  const move = pixelMoveToFractions(dxPx, dyPx, paper);
  return {
    x: clamp(start.x + move.dx, 0, Math.max(0, 1 - start.width)),
    y: clamp(start.y + move.dy, 0, Math.max(0, 1 - start.height)),
  };
}
