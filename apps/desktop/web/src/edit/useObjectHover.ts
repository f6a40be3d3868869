// Which object group the pointer is over, found once a frame at most while
// the pointer moves over the layer.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { ObjectGroup } from "./grouping";
import { hitTest, type LayerFrame } from "./layerGeometry";

/**
 * The hovered group's first member (null over none) and the layer's pointer
 * handlers. `groups` is read when the frame comes; `local` turns a pointer's
 * place into the layer's pixels.
 */
export function useObjectHover(
  groups: () => readonly ObjectGroup[],
  frame: LayerFrame,
  local: (e: { clientX: number; clientY: number }) => { x: number; y: number },
) {
  const [hover, setHover] = useState<number | null>(null);
  const hoverFrame = useRef<{ id: number; x: number; y: number } | null>(null);

  useEffect(
    () => () => {
      if (hoverFrame.current) cancelAnimationFrame(hoverFrame.current.id);
    },
    [],
  );

  function onPointerMove(e: ReactPointerEvent) {
    const p = local(e);
    if (hoverFrame.current) {
      return;
    }
    const scheduled = {
      x: p.x,
      y: p.y,
      id: requestAnimationFrame(() => {
        hoverFrame.current = null;
        setHover(hitTest(groups(), frame, scheduled.x, scheduled.y));
      }),
    };
    hoverFrame.current = scheduled;
  }

  function onPointerLeave() {
    if (hoverFrame.current) cancelAnimationFrame(hoverFrame.current.id);
    hoverFrame.current = null;
    setHover(null);
  }

  return { hover, onPointerMove, onPointerLeave };
}
