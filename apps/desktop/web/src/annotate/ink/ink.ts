// Ink strokes: the brushes, smoothing, thinning, the straight line drawn
// with Shift, and the vector path a stroke is shown as.
import { clientToFraction, fractionToBoxPoint, type BoxRect, type Size } from "../../shared/geometry";

export type InkPoint = { x: number; y: number };
export type Brush = { id: string; name: string; hint: string; width: number; opacity: number; passes: number };

export const BRUSHES: readonly Brush[] = [
  {
    id: "pencil",
    name: "Карандаш",
    hint: "Тонко и точно: галочки, цифры, мелкие пометки",
    width: 0.8,
    opacity: 1,
    passes: 1,
  },
  {
    id: "pen",
    name: "Ручка",
    hint: "Обычная линия: обвести, соединить, зачеркнуть",
    width: 1.8,
    opacity: 1,
    passes: 2,
  },
  {
    id: "felt",
    name: "Фломастер",
    hint: "Заметная линия: обвести узел, показать стрелкой",
    width: 4,
    opacity: 1,
    passes: 2,
  },
  {
    id: "marker",
    name: "Маркер",
    hint: "Широкий полупрозрачный след: под ним чертёж остаётся виден",
    width: 14,
    opacity: 0.35,
    passes: 1,
  },
];

export const MIN_PEN_WIDTH = 0.5;
export const MAX_PEN_WIDTH = 24;
const ANGLE_STEP_DEG = 15;

/** The brush of that id, else the pen. */
export function brushById(id: string | null | undefined): Brush {
  return BRUSHES.find((b) => b.id === id) ?? BRUSHES[1];
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/**
 * The smoothed stroke. All averaging rounds come first (each inner point
 * becomes the mean of itself and its neighbours), then all corner-cutting
 * rounds (each doubling the points): averaging the raw capture keeps its
 * cost to the captured points, and cutting last leaves the curve rounded.
 */
export function smoothStroke(points: readonly InkPoint[], passes: number): InkPoint[] {
  if (points.length < 3 || passes <= 0) return points.slice();
  let pts = points.slice();
  for (let p = 0; p < passes; p++) {
    const prev = pts;
    pts = prev.map((pt, i) =>
      i === 0 || i === prev.length - 1
        ? pt
        : { x: (prev[i - 1].x + pt.x + prev[i + 1].x) / 3, y: (prev[i - 1].y + pt.y + prev[i + 1].y) / 3 },
    );
  }
  for (let p = 0; p < passes; p++) {
    const prev = pts;
    const next: InkPoint[] = [prev[0]];
    for (let i = 0; i + 1 < prev.length; i++) {
      const a = prev[i];
      const b = prev[i + 1];
      next.push({ x: 0.75 * a.x + 0.25 * b.x, y: 0.75 * a.y + 0.25 * b.y });
      next.push({ x: 0.25 * a.x + 0.75 * b.x, y: 0.25 * a.y + 0.75 * b.y });
    }
    next.push(prev[prev.length - 1]);
    pts = next;
  }
  return pts;
}

function distanceToSegment(p: InkPoint, a: InkPoint, b: InkPoint): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const len2 = dx * dx + dy * dy;
  if (len2 === 0) return Math.hypot(p.x - a.x, p.y - a.y);
  const t = Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2));
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/** The stroke without the points that carry no shape (Ramer–Douglas–Peucker, iterative). */
export function simplifyStroke(points: readonly InkPoint[], tolerance: number): InkPoint[] {
  if (points.length < 3) return points.slice();
  const keep = new Uint8Array(points.length);
  keep[0] = 1;
  keep[points.length - 1] = 1;
  const spans: Array<[number, number]> = [[0, points.length - 1]];
  while (spans.length > 0) {
    const [first, last] = spans.pop()!;
    let far = -1;
    let farDist = -1;
    for (let i = first + 1; i < last; i++) {
      const d = distanceToSegment(points[i], points[first], points[last]);
      if (d > farDist) {
        farDist = d;
        far = i;
      }
    }
    if (far < 0 || farDist <= tolerance) continue;
    keep[far] = 1;
    spans.push([first, far], [far, last]);
  }
  return points.filter((_, i) => keep[i] === 1);
}

/** The thinning tolerance in page fractions: at most 0.3 screen pixel. */
export function strokeTolerance(paper: Size | null | undefined): number {
  const side = paper ? Math.max(paper.width, paper.height) : 0;
  return side > 0 ? Math.min(0.0008, 0.3 / side) : 0.0008;
}

/**
 * The straight line from `start` towards `end`, its angle on screen snapped
 * to the step; the end is kept on the page (a snapped end could otherwise
 * leave it, and ink off the page is lost in the saved file).
 */
export function straightLine(
  start: InkPoint,
  end: InkPoint,
  paper: Size,
  stepDeg = ANGLE_STEP_DEG,
): [InkPoint, InkPoint] {
  const dx = (end.x - start.x) * paper.width;
  const dy = (end.y - start.y) * paper.height;
  const length = Math.hypot(dx, dy);
  if (length === 0) return [start, end];
  const step = (stepDeg * Math.PI) / 180;
  const angle = Math.round(Math.atan2(dy, dx) / step) * step;
  const ex = start.x + (Math.cos(angle) * length) / paper.width;
  const ey = start.y + (Math.sin(angle) * length) / paper.height;
  return [start, { x: clamp01(ex), y: clamp01(ey) }];
}

/** The stroke as path text in CSS pixels, y from the top. */
export function strokePath(points: readonly InkPoint[], paper: Size): string {
  return points
    .map((p, i) => {
      const at = fractionToBoxPoint(p, paper);
      return `${i === 0 ? "M" : "L"} ${at.x.toFixed(2)} ${at.y.toFixed(2)}`;
    })
    .join(" ");
}

/**
 * The width of a drawing on screen: its width in points times the zoom
 * (CSS pixels per point), so it looks as it will once saved.
 */
export function inkWidthPx(widthPt: number, scale: number): number {
  return widthPt * (scale > 0 ? scale : 1);
}

/** A pointer position on the paper's content box as a point, both coordinates kept on the page. */
export function pointerPoint(clientX: number, clientY: number, box: BoxRect): InkPoint {
  const at = clientToFraction(clientX, clientY, box);
  return { x: clamp01(at.x), y: clamp01(at.y) };
}

/**
 * The part of a move by (dx, dy) page fractions that keeps the whole drawing
 * on the page: the drawing stops at an edge as one piece. A drawing that
 * already reaches past an edge is never moved further out past it.
 */
export function drawingShift(
  strokes: readonly (readonly InkPoint[])[],
  dx: number,
  dy: number,
): { dx: number; dy: number } {
  let left = Infinity,
    right = -Infinity,
    bottom = Infinity,
    top = -Infinity;
  for (const s of strokes)
    for (const p of s) {
      left = Math.min(left, p.x);
      right = Math.max(right, p.x);
      bottom = Math.min(bottom, p.y);
      top = Math.max(top, p.y);
    }
  if (left > right) return { dx: 0, dy: 0 };
  const cut = (d: number, low: number, high: number) => Math.min(Math.max(d, Math.min(0, -low)), Math.max(0, 1 - high));
  return { dx: cut(dx, left, right), dy: cut(dy, bottom, top) };
}

/** A drawing moved by (dx, dy) as far as the page lets it go whole, its shape kept. */
export function shiftStrokes(strokes: readonly (readonly InkPoint[])[], dx: number, dy: number): InkPoint[][] {
  const shift = drawingShift(strokes, dx, dy);
  return strokes.map((s) => s.map((p) => ({ x: p.x + shift.dx, y: p.y + shift.dy })));
}

/** The stroke a finished capture gives, or null (a press with two points or fewer draws nothing). */
export function finishStroke(
  points: readonly InkPoint[],
  straight: [InkPoint, InkPoint] | null,
  passes: number,
  paper: Size,
): InkPoint[] | null {
  if (straight) return [straight[0], straight[1]];
  if (points.length <= 2) return null;
  return simplifyStroke(smoothStroke(points, passes), strokeTolerance(paper));
}
