// What a selection in the text layer copies: the selected part of each run,
// joined by the runs' separators, so the copy reads with its lines and words
// whatever order the browser walks the placed spans in. A selection dragged
// over several pages copies each page's part, a page after a line break.
import type { TextPiece } from "../engine/wire";
import { runSeparator } from "./textRuns";

/** Each laid-out text layer's runs, for a copy that starts on another page. */
const layerRuns = new WeakMap<Element, readonly TextPiece[]>();

/** Keeps the runs `layer` shows, for copies reaching over it from another page. */
export function keepLayerRuns(layer: Element, runs: readonly TextPiece[]): void {
  layerRuns.set(layer, runs);
}

/**
 * The selected text of every text layer the selection reaches, in page
 * order, or null when it reaches none. `layer` (whose runs are `runs`) is
 * the one the copy began in.
 */
export function selectedPagesText(
  layer: HTMLElement,
  runs: readonly TextPiece[],
  selection: Selection | null = getSelection(),
): string | null {
  if (!selection || selection.rangeCount === 0) return null;
  const common = selection.getRangeAt(0).commonAncestorContainer;
  if (layer.contains(common) || !(common instanceof Element)) return selectedRunText(layer, runs, selection);
  const parts: string[] = [];
  for (const each of common.querySelectorAll<HTMLElement>(".text-layer")) {
    const text = selectedRunText(each, each === layer ? runs : (layerRuns.get(each) ?? []), selection);
    if (text !== null) parts.push(text);
  }
  return parts.length > 0 ? parts.join("\n") : null;
}

/** The selected text of the layer's runs, or null when the selection is not in the layer. */
export function selectedRunText(
  layer: HTMLElement,
  runs: readonly TextPiece[],
  selection: Selection | null = getSelection(),
): string | null {
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return null;
  const range = selection.getRangeAt(0);
  if (!layer.contains(range.commonAncestorContainer) && !range.intersectsNode(layer)) return null;
  const parts: Array<{ index: number; text: string }> = [];
  for (const span of layer.querySelectorAll<HTMLElement>("span[data-run]")) {
    if (!range.intersectsNode(span)) continue;
    const index = Number(span.dataset.run);
    const run = runs[index];
    if (!run) continue;
    let start = 0;
    let end = run.text.length;
    if (span.contains(range.startContainer)) start = offsetIn(span, range.startContainer, range.startOffset);
    if (span.contains(range.endContainer)) end = offsetIn(span, range.endContainer, range.endOffset);
    if (end > start) parts.push({ index, text: run.text.slice(start, end) });
  }
  if (parts.length === 0) return null;
  let text = parts[0].text;
  for (let i = 1; i < parts.length; i += 1) {
    text += runSeparator(runs[parts[i - 1].index], runs[parts[i].index]) + parts[i].text;
  }
  return text;
}

// The character offset of a range boundary within the span's text.
function offsetIn(span: HTMLElement, container: Node, offset: number): number {
  if (container === span) return offset === 0 ? 0 : (span.textContent?.length ?? 0);
  return container.nodeType === Node.TEXT_NODE ? offset : 0;
}
