// A drag from a press to its release, followed on the window so that it goes
// on when the pointer leaves the pressed element. Every drag of the page goes
// through here: it returns a disposer, and `useDrag` disposes of a
// component's drag when the component goes away, so no listener outlives it.
// `usePressDrag` is the same for a press that is the drag's alone (a mark, an
// object, a handle, a resizer): the press goes no further.
import { useCallback, useEffect, useRef } from "react";

export type DragHandlers = {
  /** The pointer moved: its offset in CSS pixels since the press. */
  onMove?: (dx: number, dy: number, event: PointerEvent) => void;
  /** The button was released there (the listeners are gone by then). */
  onEnd?: (event: PointerEvent) => void;
  /** The drag was dropped: the system took the pointer, or the drag was disposed of. */
  onCancel?: () => void;
};

/** Ends a drag without a release; nothing happens once the drag has ended. */
export type Disposer = () => void;

/** Follows the pointer pressed at `press` until its release; the disposer drops the drag. */
export function followPointer(
  press: { clientX: number; clientY: number },
  handlers: DragHandlers,
  target: Pick<Window, "addEventListener" | "removeEventListener"> = window,
): Disposer {
  let live = true;
  const move = (event: PointerEvent) => {
    if (live) handlers.onMove?.(event.clientX - press.clientX, event.clientY - press.clientY, event);
  };
  const stop = () => {
    if (!live) return false;
    live = false;
    target.removeEventListener("pointermove", move);
    target.removeEventListener("pointerup", up);
    target.removeEventListener("pointercancel", cancel);
    return true;
  };
  const up = (event: PointerEvent) => {
    if (stop()) handlers.onEnd?.(event);
  };
  const cancel = () => {
    if (stop()) handlers.onCancel?.();
  };
  target.addEventListener("pointermove", move);
  target.addEventListener("pointerup", up);
  target.addEventListener("pointercancel", cancel);
  return cancel;
}

/**
 * A component's drag: `start` follows a press (dropping the drag before it,
 * if any), and the drag is dropped when the component unmounts. The
 * function is the same for the life of the component.
 */
export function useDrag(): (press: { clientX: number; clientY: number }, handlers: DragHandlers) => Disposer {
  const current = useRef<Disposer | null>(null);
  useEffect(
    () => () => {
      current.current?.();
      current.current = null;
    },
    [],
  );
  return useCallback((press, handlers) => {
    current.current?.();
    const dispose = followPointer(press, handlers);
    current.current = dispose;
    return dispose;
  }, []);
}

/** A press that starts a drag: its position, and the calls that keep it from going further. */
export type DragPress = {
  clientX: number;
  clientY: number;
  stopPropagation(): void;
  preventDefault(): void;
};

/**
 * A component's drag started by a press that is the drag's alone: nothing
 * under the pressed element gets the press and the browser does nothing with
 * it (no text selected, no native drag); then as `useDrag`.
 */
export function usePressDrag(): (press: DragPress, handlers: DragHandlers) => Disposer {
  const follow = useDrag();
  return useCallback(
    (press, handlers) => {
      press.stopPropagation();
      press.preventDefault();
      return follow(press, handlers);
    },
    [follow],
  );
}
