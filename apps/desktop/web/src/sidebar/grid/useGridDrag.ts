// Dragging selected pages of the grid to a new place: the drag starts after
// 5 px, scrolls the grid while the pointer stays near its top or bottom
// edge, marks the drop position, and ends with onReorder on release. A
// cancelled pointer (the system took it) ends the drag without a drop.
import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
  type RefObject,
} from "react";
import { useDrag } from "../../shared/pointerDrag";
import { autoScrollStep, AUTO_SCROLL_MS, DRAG_START_PX, dropPosition } from "./gridGeometry";

export type GridDragOptions = {
  view: RefObject<HTMLDivElement | null>;
  columns: number;
  count: number;
  /** The pressed cell is not selected: make it the only selection and the anchor. */
  onDragStart: (pressed: number) => void;
  onDrop: (position: number) => void;
};

export function useGridDrag(options: GridDragOptions) {
  const latest = useRef(options);
  useEffect(() => {
    latest.current = options;
  });
  const [dragging, setDragging] = useState(false);
  const [drop, setDrop] = useState<number | null>(null);
  /** Swallows the click that ends a drag. */
  const swallowClick = useRef(false);
  const follow = useDrag();

  // The same function for the life of the grid, so the cells it is handed to are not drawn again for it.
  const press = useCallback(
    (position: number, event: ReactPointerEvent<HTMLElement>) => {
      if (event.button !== 0) return;
      if ((event.target as Element).closest("button")) return;
      swallowClick.current = false;
      const start = { x: event.clientX, y: event.clientY };
      let pointer = { ...start };
      let started = false;
      let frame: number | null = null;
      let lastFrame: number | null = null;

      const positionUnder = () => {
        // Measured against the cells' canvas, which moves with the scrolling.
        const canvas = latest.current.view.current?.firstElementChild;
        if (!canvas) return 0;
        const box = canvas.getBoundingClientRect();
        return dropPosition(pointer.x - box.left, pointer.y - box.top, latest.current.columns, latest.current.count);
      };
      // Once a frame, by as far as the time since the last frame gives (a
      // slow frame scrolls farther, never twice in one frame).
      const tick = (now: number) => {
        frame = requestAnimationFrame(tick);
        const elapsed = lastFrame === null ? AUTO_SCROLL_MS : Math.min(now - lastFrame, 250);
        lastFrame = now;
        const view = latest.current.view.current;
        if (!view) return;
        const box = view.getBoundingClientRect();
        const step = Math.round((autoScrollStep(pointer.y - box.top, box.height) * elapsed) / AUTO_SCROLL_MS);
        if (step !== 0) {
          view.scrollTop += step;
          setDrop(positionUnder());
        }
      };
      const move = (_dx: number, _dy: number, e: PointerEvent) => {
        pointer = { x: e.clientX, y: e.clientY };
        if (!started) {
          if (Math.hypot(pointer.x - start.x, pointer.y - start.y) < DRAG_START_PX) return;
          started = true;
          setDragging(true);
          latest.current.onDragStart(position);
          frame = requestAnimationFrame(tick);
        }
        setDrop(positionUnder());
      };
      const finish = (dropIt: boolean) => {
        if (frame !== null) cancelAnimationFrame(frame);
        if (!started) return;
        swallowClick.current = dropIt;
        setDragging(false);
        setDrop(null);
        if (dropIt) latest.current.onDrop(positionUnder());
      };
      follow(event, {
        onMove: move,
        onEnd: (e) => {
          pointer = { x: e.clientX, y: e.clientY };
          finish(true);
        },
        onCancel: () => finish(false),
      });
    },
    [follow],
  );

  /** True once for the click that ended a drag. */
  const takeSwallowedClick = useCallback(() => {
    const swallow = swallowClick.current;
    swallowClick.current = false;
    return swallow;
  }, []);

  return { dragging, drop, press, takeSwallowedClick };
}
