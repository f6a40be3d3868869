// Presses, drags and clicks on a mounted page's paper, reported to the owner:
// a snapshot or a mark dragged out (marks of text-line tools laid along the
// page's text), a stamp or a text placed by a click, or a click on the bare
// paper. A click that ends a drag places nothing.
import { useRef, type MouseEvent, type PointerEvent } from "react";
import { clientToFraction, contentBox, type BoxRect, type Size } from "../shared/geometry";
import type { TextPiece } from "../engine/wire";
import { dragMarks, snapshotRect } from "./dragRects";
import type { LayoutItem } from "./layout";
import type { PageItemShared } from "./pageItemProps";
import { usePageDrag, type DragEnds, type DragKind } from "./usePageDrag";

type Options = Pick<
  PageItemShared,
  | "editable"
  | "snapshotMode"
  | "tool"
  | "pendingSignature"
  | "onSnapshot"
  | "onDrawMarkup"
  | "onPlaceStamp"
  | "onPlaceText"
  | "onPaperClick"
> & {
  index: number;
  item: LayoutItem;
  /** The page's text runs and frame, for marks laid along its lines. */
  runs: readonly TextPiece[];
  theta: number;
  unrotated: Size;
};

export function usePagePointer(o: Options) {
  const { index, editable, snapshotMode, tool, pendingSignature } = o;
  const dragged = useRef(false);
  const drag = usePageDrag((kind: DragKind, box: BoxRect, size: Size, ends: DragEnds) => {
    dragged.current = true;
    if (kind === "snapshot") {
      const rect = snapshotRect(box, size);
      if (rect) o.onSnapshot?.(index, rect);
      return;
    }
    const shape = tool?.shape;
    if (!shape) return;
    const over = tool.annotation ? { runs: o.runs, theta: o.theta, unrotated: o.unrotated } : null;
    for (const rect of dragMarks(shape, box, size, ends, o.item.shownHeightPt, over))
      o.onDrawMarkup?.(shape, index, rect);
  });

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    dragged.current = false;
    if (event.button !== 0) return;
    if (snapshotMode) drag.start("snapshot", event);
    else if (editable && tool?.gesture === "drag") drag.start("mark", event);
  };

  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    if (!editable || dragged.current) return;
    const { x, y } = clientToFraction(event.clientX, event.clientY, contentBox(event.currentTarget));
    if (pendingSignature !== null && pendingSignature !== undefined) o.onPlaceStamp?.(index, x, y);
    else if (tool?.gesture === "click") o.onPlaceText?.(index, x, y);
    else if (tool?.gesture === "drag") return;
    else o.onPaperClick?.(index);
  };

  return { draft: drag.draft, onPointerDown, onClick };
}
