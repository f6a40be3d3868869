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
      let shownDrop: number | null = null;
      // The view's rectangle and where the cells' canvas sits in its content,
      // measured once when the drag starts: the view stays put while it
      // scrolls, so each move and frame reads only the offset.
      let place: { view: DOMRect; canvasX: number; canvasY: number } | null = null;
      const measure = () => {
        const view = latest.current.view.current;
        const canvas = view?.firstElementChild;
        if (!view || !canvas) return null;
        const box = view.getBoundingClientRect();
        const content = canvas.getBoundingClientRect();
        return {
          view: box,
          canvasX: content.left - box.left + view.scrollLeft,
          canvasY: content.top - box.top + view.scrollTop,
        };
      };

      const positionUnder = () => {
        const view = latest.current.view.current;
        place ??= measure();
        if (!view || !place) return 0;
        const x = pointer.x - place.view.left - place.canvasX + view.scrollLeft;
        const y = pointer.y - place.view.top - place.canvasY + view.scrollTop;
        return dropPosition(x, y, latest.current.columns, latest.current.count);
      };
      const showDrop = () => {
        const next = positionUnder();
        if (next === shownDrop) return;
        shownDrop = next;
        setDrop(next);
      };
      // Once a frame, by as far as the time since the last frame gives (a
      // slow frame scrolls farther, never twice in one frame).
      const tick = (now: number) => {
        frame = requestAnimationFrame(tick);
        const elapsed = lastFrame === null ? AUTO_SCROLL_MS : Math.min(now - lastFrame, 250);
        lastFrame = now;
        const view = latest.current.view.current;
        place ??= measure();
        if (!view || !place) return;
        const step = Math.round(
          (autoScrollStep(pointer.y - place.view.top, place.view.height) * elapsed) / AUTO_SCROLL_MS,
        );
        if (step !== 0) {
          view.scrollTop += step;
          showDrop();
        }
      };
      const move = (_dx: number, _dy: number, e: PointerEvent) => {
        pointer = { x: e.clientX, y: e.clientY };
        if (!started) {
          if (Math.hypot(pointer.x - start.x, pointer.y - start.y) < DRAG_START_PX) return;
          started = true;
          place = measure();
          setDragging(true);
          latest.current.onDragStart(position);
          frame = requestAnimationFrame(tick);
        }
        showDrop();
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
