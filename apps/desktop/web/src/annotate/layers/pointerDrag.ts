// Drags of the marks on a page: the press is stopped (the page under the
// mark gets nothing) and the pointer followed until its release, through the
// page's one drag helper (`usePressDrag`), so a layer that goes away takes
// its drag with it.
import { useCallback, type PointerEvent as ReactPointerEvent } from "react";
import { usePressDrag } from "../../shared/pointerDrag";

export type MarkDrag = (
  event: ReactPointerEvent,
  onMove: (dx: number, dy: number, e: PointerEvent) => void,
  onEnd?: (e: PointerEvent) => void,
  onCancel?: () => void,
) => void;

/** Starts following a drag of a mark; `onMove` gets the pointer offset in pixels since the press. */
export function useMarkDrag(): MarkDrag {
  const follow = usePressDrag();
  return useCallback((event, onMove, onEnd, onCancel) => void follow(event, { onMove, onEnd, onCancel }), [follow]);
}

/** Whether placed marks take the pointer: only with no tool on, on a page open for editing. */
export const marksPickable = (tool: string | null | undefined, editable: boolean | undefined) =>
  !tool && editable !== false;
