// What a drag of a text-line tool (highlighter, underline, strike, wavy line)
// covers on a page with text: the text lines it passes, each cut to whole
// glyphs, read as a selection reads them (the first line from the press, the
// last one up to the release, the lines between whole). The work is done in
// the page's unrotated points, where the text runs along its lines, and the
// strips are answered in fractions of the page as shown.
import type { TextPiece } from "../engine/wire";
import { fractionsToPoints, pointsToFractions, turnedSize, type Point, type Rect, type Size } from "../shared/geometry";

type Run = Pick<TextPiece, "x" | "y" | "width" | "height" | "text" | "glyphs">;
type Line = { runs: Run[]; bottom: number; top: number };
type Span = { left: number; right: number; bottom: number; top: number };

/** Measures a text's width per pixel of font size (0 when it cannot be measured). */
export type Measure = (text: string) => number;

const WHITE = /\s/u;

/** Most characters a line of raised or lowered marks holds (a footnote's number, the raised A of "LaTeX"). */
const MOST_MARK_CHARS = 3;

/** Runs gathered into lines: runs whose vertical centres lie within half the smaller height of the line's first. */
export function textLines(runs: readonly Run[]): Line[] {
  const usable = runs.filter((r) => r.width > 0 && r.height > 0 && r.text.trim() !== "");
  const sorted = [...usable].sort((a, b) => b.y + b.height / 2 - (a.y + a.height / 2));
  const lines: Line[] = [];
  for (const run of sorted) {
    const centre = run.y + run.height / 2;
    const line = lines[lines.length - 1];
    const head = line?.runs[0];
    if (line && head && Math.abs(head.y + head.height / 2 - centre) <= Math.min(head.height, run.height) / 2) {
      line.runs.push(run);
      line.bottom = Math.min(line.bottom, run.y);
      line.top = Math.max(line.top, run.y + run.height);
    } else lines.push({ runs: [run], bottom: run.y, top: run.y + run.height });
  }
  const kept = lines.filter((line) => !attachToNeighbour(line, lines));
  for (const line of kept) line.runs.sort((a, b) => a.x - b.x);
  return kept;
}

/**
 * Puts a line of a few raised or lowered marks (a footnote's number) into
 * the taller line it overlaps by at least half its own height, so that a drag
 * along that line is not taken for a drag across two; answers whether it did.
 */
function attachToNeighbour(line: Line, lines: readonly Line[]): boolean {
  const chars = line.runs.reduce((n, run) => n + Array.from(run.text.replace(/\s/gu, "")).length, 0);
  if (chars > MOST_MARK_CHARS) return false;
  const height = line.top - line.bottom;
  const host = lines.find(
    (other) =>
      other !== line &&
      other.top - other.bottom > height &&
      Math.min(other.top, line.top) - Math.max(other.bottom, line.bottom) >= height / 2,
  );
  if (!host) return false;
  host.runs.push(...line.runs);
  host.bottom = Math.min(host.bottom, line.bottom);
  host.top = Math.max(host.top, line.top);
  return true;
}

/**
 * The edges of each glyph of a run along its width, in points: measured
 * prefixes of its text when a measure is given and works, else an equal
 * share per character.
 */
export function glyphEdges(run: Run, measure?: Measure): number[] {
  const chars = Array.from(run.text);
  const whole = measure ? measure(run.text) : 0;
  const edges = [run.x];
  let prefix = "";
  chars.forEach((ch, i) => {
    prefix += ch;
    const share = whole > 0 ? measure!(prefix) / whole : (i + 1) / chars.length;
    edges.push(run.x + run.width * Math.min(1, Math.max(0, share)));
  });
  return edges;
}

/**
 * Where each character of a run lies along it, in points: the page's own
 * glyph edges where it gives them (a character without a box of its own
 * fills the gap between its neighbours), else the edges `glyphEdges` places.
 */
export function glyphSpans(run: Run, measure?: Measure): [number, number][] {
  const chars = Array.from(run.text);
  const given = run.glyphs;
  if (!given || given.length !== chars.length || !given.some((g) => g)) {
    const edges = glyphEdges(run, measure);
    return chars.map((_, i) => [edges[i], edges[i + 1]]);
  }
  const spans: [number, number][] = [];
  given.forEach((glyph, i) => {
    if (glyph) {
      spans.push([glyph[0], glyph[1]]);
      return;
    }
    const before = spans[i - 1]?.[1] ?? run.x;
    const next = given.slice(i + 1).find((g) => g);
    spans.push([before, Math.max(before, next ? next[0] : run.x + run.width)]);
  });
  return spans;
}

/** The part of a run that the span [from, to] touches, widened to whole glyphs, blanks left out. */
function runPart(run: Run, from: number, to: number, measure?: Measure): Span | null {
  const chars = Array.from(run.text);
  const spans = glyphSpans(run, measure);
  let left = Infinity;
  let right = -Infinity;
  chars.forEach((ch, i) => {
    const [start, end] = spans[i];
    if (WHITE.test(ch) || end < from || start > to) return;
    left = Math.min(left, start);
    right = Math.max(right, end);
  });
  if (left > right) return null;
  return { left, right, bottom: run.y, top: run.y + run.height };
}

/** The part of a line between two x positions (points), or null when no glyph lies there. */
function linePart(line: Line, from: number, to: number, measure?: Measure): Span | null {
  let out: Span | null = null;
  for (const run of line.runs) {
    const part = runPart(run, from, to, measure);
    if (!part) continue;
    out = out
      ? {
          left: Math.min(out.left, part.left),
          right: Math.max(out.right, part.right),
          bottom: Math.min(out.bottom, part.bottom),
          top: Math.max(out.top, part.top),
        }
      : part;
  }
  return out;
}

/**
 * The lines a drag from `press` to `release` (points of the unrotated page)
 * passes: those whose middle half it crosses, or failing that those it
 * touches at all. Ordered from the top of the page down.
 */
function passedLines(lines: readonly Line[], press: Point, release: Point): Line[] {
  const low = Math.min(press.y, release.y);
  const high = Math.max(press.y, release.y);
  const crossing = (line: Line, inset: number) => {
    const pad = (line.top - line.bottom) * inset;
    return high >= line.bottom + pad && low <= line.top - pad;
  };
  const core = lines.filter((line) => crossing(line, 0.25));
  return core.length > 0 ? core : lines.filter((line) => crossing(line, 0));
}

/**
 * The strips of text a drag covers, in unrotated points, one per line passed;
 * empty when it passes no text.
 */
export function textStripsInPoints(runs: readonly Run[], press: Point, release: Point, measure?: Measure): Rect[] {
  const lines = passedLines(textLines(runs), press, release);
  if (lines.length === 0) return [];
  const [upper, lower] = press.y >= release.y ? [press, release] : [release, press];
  const within = (line: Line, p: Point) => p.y >= line.bottom && p.y <= line.top;
  const spans = lines.map((line, i) => {
    if (lines.length === 1) return linePart(line, Math.min(press.x, release.x), Math.max(press.x, release.x), measure);
    const from = i === 0 && within(line, upper) ? upper.x : -Infinity;
    const to = i === lines.length - 1 && within(line, lower) ? lower.x : Infinity;
    return linePart(line, from, to, measure);
  });
  return spans.flatMap((s) =>
    s ? [{ x: s.left, y: s.bottom, width: s.right - s.left, height: s.top - s.bottom }] : [],
  );
}

/**
 * The strips of text a drag covers, in fractions of the page as shown.
 * `press` and `release` are fractions of the shown page (lower-left origin);
 * `theta` is the page's whole turn and `unrotated` its unturned size in points.
 */
export function textStrips(
  runs: readonly Run[],
  press: Point,
  release: Point,
  theta: number,
  unrotated: Size,
  measure?: Measure,
): Rect[] {
  const shown = turnedSize(unrotated, theta);
  const toPoints = (p: Point) => {
    const r = fractionsToPoints({ x: p.x, y: p.y, width: 0, height: 0 }, theta, shown);
    return { x: r.x, y: r.y };
  };
  return textStripsInPoints(runs, toPoints(press), toPoints(release), measure).map((r) =>
    pointsToFractions(r, theta, unrotated),
  );
}
