// What a selection in the text layer copies: the selected part of each run,
// joined by the runs' separators, so the copy reads with its lines and words
// whatever order the browser walks the placed spans in.
import type { TextPiece } from "../engine/wire";
import { runSeparator } from "./textRuns";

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
