// What a drag of a text-line tool (highlighter, underline, strike, wavy line)
// covers on a page with text: the text lines it passes, each cut to whole
// glyphs, read as a selection reads them (the first line from the press, the
// last one up to the release, the lines between whole). The work is done in
// the page's unrotated points, where the text runs along its lines, and the
// strips are answered in fractions of the page as shown.
import type { TextPiece } from "../engine/wire";
import { fractionsToPoints, pointsToFractions, turnedSize, type Point, type Rect, type Size } from "../shared/geometry";

type Run = Pick<TextPiece, "x" | "y" | "width" | "height" | "text">;
type Line = { runs: Run[]; bottom: number; top: number };
type Span = { left: number; right: number; bottom: number; top: number };

/** Measures a text's width per pixel of font size (0 when it cannot be measured). */
export type Measure = (text: string) => number;

const WHITE = /\s/u;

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
  for (const line of lines) line.runs.sort((a, b) => a.x - b.x);
  return lines;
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

/** The part of a run that the span [from, to] touches, widened to whole glyphs, blanks at its ends left out. */
function runPart(run: Run, from: number, to: number, measure?: Measure): Span | null {
  const chars = Array.from(run.text);
  const edges = glyphEdges(run, measure);
  let first = -1;
  let last = -1;
  chars.forEach((ch, i) => {
    if (WHITE.test(ch) || edges[i + 1] < from || edges[i] > to) return;
    if (first < 0) first = i;
    last = i;
  });
  if (first < 0) return null;
  return { left: edges[first], right: edges[last + 1], bottom: run.y, top: run.y + run.height };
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
