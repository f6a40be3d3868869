// Where a context menu stands: at the press, moved inside the window with an
// 8-pixel margin when it would overflow.

const MARGIN = 8;

export function placeMenu(
  press: { x: number; y: number },
  menu: { width: number; height: number },
  view: { width: number; height: number },
): { left: number; top: number } {
  return {
    left: Math.max(MARGIN, Math.min(press.x, view.width - menu.width - MARGIN)),
    top: Math.max(MARGIN, Math.min(press.y, view.height - menu.height - MARGIN)),
  };
}

/** The index focus moves to for a menu key among the enabled items, or null for other keys. */
export function nextFocus(key: string, current: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case "ArrowDown":
      return current < 0 ? 0 : (current + 1) % count;
    case "ArrowUp":
      return current < 0 ? count - 1 : (current - 1 + count) % count;
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}
