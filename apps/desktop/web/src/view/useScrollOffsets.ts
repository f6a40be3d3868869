// The scroll offsets the page view renders from (which pages it mounts, where
// a tiled page draws its tiles), with the view's own positioning: they are
// kept from the reader's scrolling and from the view's own, carried over in
// proportion across a new zoom, and moved ahead to where the view is about to
// scroll itself, so that the pages there are mounted in the same render.
import { useLayoutEffect, useRef, useState } from "react";
import type { TextGate } from "./textGate";
import { usePositioning, type PositioningOptions } from "./usePositioning";

export type ScrollOffsets = {
  /** The offset from the top the view renders from, in the current canvas. */
  top: number;
  left: number;
  /** Keeps the offsets read from the view (a render follows only a change). */
  keep: (top: number, left: number) => void;
  /** Call it with each new scroll offset; it answers whether the reader moved the view. */
  scrolled: (scrollTop: number) => boolean;
};

type Options = Omit<PositioningOptions, "onSelfScroll"> & {
  /** Told the offset read once the view is laid out. */
  textGate: TextGate;
};

export function useScrollOffsets(options: Options): ScrollOffsets {
  const { textGate, ...positioning } = options;
  const { scroller, layout } = positioning;
  // The scroll offsets with the canvas height they were read against.
  const [scroll, setScroll] = useState({ top: 0, left: 0, of: 0 });
  const canvasHeight = useRef(layout.height);
  canvasHeight.current = layout.height;
  const keep = (top: number, left: number) => {
    const of = canvasHeight.current;
    setScroll((was) => (was.top === top && was.left === left && was.of === of ? was : { top, left, of }));
  };
  // Until the view has moved itself after a new zoom, the offset read against
  // the old canvas is carried over in proportion: the pages mounted are those
  // about to be shown, and the page in view is not dropped and mounted again.
  const top = scroll.of > 0 && scroll.of !== layout.height ? (scroll.top * layout.height) / scroll.of : scroll.top;

  const { scrolled, goingTo } = usePositioning({ ...positioning, onSelfScroll: (at, left) => keep(at, left) });
  // A hit or a page about to be brought into view: the pages there are
  // mounted in this render, with the change that asked for it, not in one
  // more render after the view has scrolled there.
  if (goingTo !== null && (scroll.top !== goingTo || scroll.of !== layout.height)) {
    setScroll({ top: goingTo, left: scroll.left, of: layout.height });
  }
  // Once the view is placed for a new canvas, its offsets are read against it.
  // An offset not kept while it mounted the same pages is read again by any
  // other change of the view (its size, the layout).
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    textGate.at(element.scrollTop);
    if (scroll.of !== layout.height || scroll.top !== element.scrollTop || scroll.left !== element.scrollLeft) {
      keep(element.scrollTop, element.scrollLeft);
    }
  });
  return { top, left: scroll.left, keep, scrolled };
}
