// The page view's text layer as the frame uses it: selecting a page's whole
// text, and reading the selection.

/** The text layer of the page at a plan position, when it is mounted. */
function textLayerOf(position: number, root: ParentNode = document): Element | null {
  return root.querySelector(`.page-cell[data-page="${position + 1}"] .text-layer`);
}

/** Selects the whole text of a page; false when it shows no text. */
export function selectPageText(position: number, root: ParentNode = document): boolean {
  const layer = textLayerOf(position, root);
  if (!layer || (layer.textContent ?? "").trim() === "") return false;
  const selection = window.getSelection();
  if (!selection) return false;
  const range = document.createRange();
  range.selectNodeContents(layer);
  selection.removeAllRanges();
  selection.addRange(range);
  return true;
}

/** The selected text of the page, or empty. */
export function selectedText(): string {
  return window.getSelection()?.toString() ?? "";
}
