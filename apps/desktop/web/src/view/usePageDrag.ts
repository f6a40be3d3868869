// Rectangles dragged on a page (the snapshot and the mark tools): the press
// stops the event; moves and the release are followed on the window and the
// listeners removed on release. A cancelled pointer drops the drag.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { BoxRect, Size } from "../shared/geometry";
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
    const rect = element.getBoundingClientRect();
    const origin = { x: rect.left + element.clientLeft, y: rect.top + element.clientTop };
    const paper = { width: element.clientWidth, height: element.clientHeight };
    const from = { x: event.clientX - origin.x, y: event.clientY - origin.y };
    let box: BoxRect = { left: from.x, top: from.y, width: 0, height: 0 };
    setDraft({ kind, box });
    const move = (e: PointerEvent) => {
      box = dragBox(from, { x: e.clientX - origin.x, y: e.clientY - origin.y }, paper);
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
