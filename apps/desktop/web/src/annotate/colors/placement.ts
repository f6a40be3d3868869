// Where the colour popover opens beside the button that opened it.
export const POPOVER_WIDTH = 248;
const POPOVER_MARGIN = 8;
const POPOVER_HEIGHT_GUESS = 380;

export type Anchor = { left: number; top: number; right: number; bottom: number };

/** Left of the button when there is room, else to its right; kept inside the window. */
export function popoverPosition(anchor: Anchor, win: { width: number; height: number }, height = POPOVER_HEIGHT_GUESS) {
  let left = anchor.left - POPOVER_WIDTH - 10;
  if (left < POPOVER_MARGIN) left = Math.min(win.width - POPOVER_WIDTH - POPOVER_MARGIN, anchor.right + 10);
  const top = Math.max(POPOVER_MARGIN, Math.min(anchor.bottom + 6, win.height - height - POPOVER_MARGIN));
  return { left, top };
}
