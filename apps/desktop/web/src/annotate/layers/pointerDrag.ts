// A drag from a press to its release: the press is stopped, moves and the
// release are followed on the window, and the listeners go with the release.
import type { PointerEvent as ReactPointerEvent } from "react";

/** Starts following a drag; `onMove` gets the pointer offset in pixels since the press. */
export function startDrag(
  event: ReactPointerEvent,
  onMove: (dx: number, dy: number, e: PointerEvent) => void,
  onEnd?: (e: PointerEvent) => void,
): void {
  event.stopPropagation();
  event.preventDefault();
  const x0 = event.clientX;
  const y0 = event.clientY;
  const move = (e: PointerEvent) => onMove(e.clientX - x0, e.clientY - y0, e);
  const up = (e: PointerEvent) => {
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", up);
    window.removeEventListener("pointercancel", up);
    onEnd?.(e);
  };
  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", up);
  window.addEventListener("pointercancel", up);
}

/** Whether placed marks take the pointer: only with no tool on, on a page open for editing. */
export const marksPickable = (tool: string | null | undefined, editable: boolean | undefined) =>
  !tool && editable !== false;
