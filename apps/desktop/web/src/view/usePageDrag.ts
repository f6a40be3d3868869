// Rectangles dragged on a page (the snapshot and the mark tools): the press
// stops the event; moves and the release are followed on the window and the
// listeners removed on release. A cancelled pointer drops the drag.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { clientToBoxPoint, contentBox, type BoxRect, type Size } from "../shared/geometry";
import { dragBox } from "./dragRects";

export type DragKind = "snapshot" | "mark";

export function usePageDrag(onDone: (kind: DragKind, box: BoxRect, paper: Size) => void) {
  const [draft, setDraft] = useState<{ kind: DragKind; box: BoxRect } | null>(null);
  const cleanup = useRef<(() => void) | null>(null);
  const done = useRef(onDone);
  done.current = onDone;
  useEffect(() => () => cleanup.current?.(), []);

  const start = (kind: DragKind, event: ReactPointerEvent<HTMLElement>) => {
    event.preventDefault();
    event.stopPropagation();
    cleanup.current?.();
    const element = event.currentTarget;
    const paper = contentBox(element);
    const from = clientToBoxPoint(event.clientX, event.clientY, paper);
    let box: BoxRect = { left: from.x, top: from.y, width: 0, height: 0 };
    setDraft({ kind, box });
    const move = (e: PointerEvent) => {
      box = dragBox(from, clientToBoxPoint(e.clientX, e.clientY, paper), paper);
      setDraft({ kind, box });
    };
    const up = (e: PointerEvent) => {
      move(e);
      stop();
      done.current(kind, box, paper);
    };
    const stop = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      window.removeEventListener("pointercancel", stop);
      cleanup.current = null;
      setDraft(null);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    window.addEventListener("pointercancel", stop);
    cleanup.current = stop;
  };

  return { draft, start };
}
