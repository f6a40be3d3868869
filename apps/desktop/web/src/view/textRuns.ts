// The transparent text over a page picture: where each run lies, how far
// its span is stretched to cover the run's width, and what separates two
// runs when the text is copied.
import type { TextPiece } from "../engine/wire";
import { normalizeDeg, turnedSize, type Size } from "../shared/geometry";

type Box = Pick<TextPiece, "x" | "y" | "width" | "height">;

/**
 * What separates two runs when their text is read: a line break when they do
 * not lie level (overlapping over half the lower one's height: a full stop or
 * a descender drawn as a piece of its own stays on its line), nothing when
 * either already brings its space at the join (a page that draws a glyph at a
 * time gives its spaces with the glyphs), a space across a gap of more than a
 * quarter of the taller run's height, else nothing.
 */
export function runSeparator(run: Box & { text?: string }, next: Box & { text?: string }): "" | " " | "\n" {
  const level = Math.min(run.y + run.height, next.y + next.height) - Math.max(run.y, next.y);
  if (level < Math.min(run.height, next.height) / 2) return "\n";
  if (/\s$/u.test(run.text ?? "") || /^\s/u.test(next.text ?? "")) return "";
  if (next.x - (run.x + run.width) > 0.25 * Math.max(run.height, next.height)) return " ";
  return "";
}

/** Horizontal stretch of a run's span: its width / height over the text's measured width per pixel of font size. */
export function runStretch(run: Box, measuredPerPx: number): number {
  const wanted = run.width / run.height;
  if (!Number.isFinite(wanted) || !Number.isFinite(measuredPerPx) || !(measuredPerPx > 0)) return 1;
  return Math.min(20, Math.max(0.05, wanted / measuredPerPx));
}

/** The font size of every span of the text layer, CSS pixels; each is scaled to its run. */
export const RUN_FONT_PX = 100;

/** Measures texts in "sans-serif", per pixel of font size; every measure is 0 without a 2D canvas. */
export function textMeasurer(): (text: string) => number {
  let context: CanvasRenderingContext2D | null = null;
  try {
    context = typeof document === "undefined" ? null : document.createElement("canvas").getContext("2d");
  } catch {
    context = null;
  }
  if (!context) return () => 0;
  context.font = `${RUN_FONT_PX}px sans-serif`;
  return (text) => context.measureText(text).width / RUN_FONT_PX;
}

/** The page's whole turn (own rotation plus planned) and its unrotated size in points. */
export function textFrame(
  shown: { shownWidthPt: number; shownHeightPt: number },
  ownRotationDeg: number,
  plannedDeg: number,
) {
  const theta = normalizeDeg(ownRotationDeg + plannedDeg);
  const unrotated: Size = turnedSize({ width: shown.shownWidthPt, height: shown.shownHeightPt }, theta);
  return { theta, unrotated };
}

/** The text of runs joined by their separators, as the layer reads when copied whole. */
export function joinRuns(runs: readonly TextPiece[]): string {
  let text = "";
  runs.forEach((run, i) => {
    if (i > 0) text += runSeparator(runs[i - 1], run);
    text += run.text;
  });
  return text;
}
