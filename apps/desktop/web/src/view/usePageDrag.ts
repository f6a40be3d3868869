// Rectangles dragged on a page (the snapshot and the mark tools): the press
// stops the event; moves and the release are followed through the page's
// drag helper, which drops the drag if the page goes away. A cancelled
// pointer drops the drag.
import { useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { clientToBoxPoint, contentBox, type BoxRect, type Point, type Size } from "../shared/geometry";
import { usePressDrag } from "../shared/pointerDrag";
import { dragBox } from "./dragRects";

export type DragKind = "snapshot" | "mark";

/** Where a drag was pressed and released, in pixels of the page box, both kept on the page. */
export type DragEnds = { from: Point; to: Point };

export function usePageDrag(onDone: (kind: DragKind, box: BoxRect, paper: Size, ends: DragEnds) => void) {
  const [draft, setDraft] = useState<{ kind: DragKind; box: BoxRect } | null>(null);
  const follow = usePressDrag();
  // The owner's latest callback is the one told at the release.
  const done = useRef(onDone);
  done.current = onDone;

  const start = (kind: DragKind, event: ReactPointerEvent<HTMLElement>) => {
    const on = contentBox(event.currentTarget);
    const paper = { width: on.width, height: on.height };
    const from = clientToBoxPoint(event.clientX, event.clientY, on);
    let box: BoxRect = { left: from.x, top: from.y, width: 0, height: 0 };
    let to = from;
    setDraft({ kind, box });
    const moveTo = (e: PointerEvent) => {
      to = clientToBoxPoint(e.clientX, e.clientY, on);
      box = dragBox(from, to, paper);
    };
    follow(event, {
      onMove: (_dx, _dy, e) => {
        moveTo(e);
        setDraft({ kind, box });
      },
      onEnd: (e) => {
        moveTo(e);
        setDraft(null);
        done.current(kind, box, paper, { from: onPaper(from, paper), to: onPaper(to, paper) });
      },
      onCancel: () => setDraft(null),
    });
  };

  return { draft, start };
}

const onPaper = (p: Point, paper: Size): Point => ({
  x: Math.min(paper.width, Math.max(0, p.x)),
  y: Math.min(paper.height, Math.max(0, p.y)),
});
