// The layer's presses: a press on a group selects it and drags it, a press
// on a handle of the selected group resizes it, both with snapping; a click
// beside every group clears the selection. The preview box and the snap
// guides follow the drag; the result goes out through the callbacks.
import { useRef, useState, type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent } from "react";
import type { BoxRect } from "../shared/geometry";
import { usePressDrag } from "../shared/pointerDrag";
import type { ObjectGroup } from "./grouping";
import { hitTest, pixelBox, type LayerFrame } from "./layerGeometry";
import { boxToUnrotated, movePosition, moveTargets, resized, resizeBox, resizeTargets, type Guide } from "./objectDrag";

/** Where the dragged group shows until release. */
export type Preview = BoxRect & { first: number };

export type GestureProps = {
  groups: readonly ObjectGroup[];
  scale: number;
  /** The selected group's first member: a press on it takes it before a smaller group beneath. */
  selected: number | null;
  onSelect: (first: number | null) => void;
  onMove: (first: number, dx: number, dy: number) => void;
  onTransform: (first: number, x: number, y: number, width: number, height: number) => void;
};

export function useObjectGestures(
  props: GestureProps,
  frame: LayerFrame,
  byFirst: ReadonlyMap<number, ObjectGroup>,
  local: (e: { clientX: number; clientY: number }) => { x: number; y: number },
) {
  const { groups, scale } = props;
  const [guides, setGuides] = useState<Guide[]>([]);
  const [preview, setPreview] = useState<Preview | null>(null);
  const follow = usePressDrag();
  // Whether the last press met a group or a handle: its click then goes no further.
  const pressHit = useRef(false);
  const latest = useRef(props);
  latest.current = props;

  /** Stops the press and follows the pointer until release; the preview and the guides go with the drag. */
  function drag(start: ReactPointerEvent, onMove: (dx: number, dy: number, alt: boolean) => void, onUp: () => void) {
    const clear = () => {
      setGuides([]);
      setPreview(null);
    };
    follow(start, {
      onMove: (dx, dy, e) => onMove(dx, dy, e.altKey),
      onEnd: () => {
        clear();
        onUp();
      },
      onCancel: clear,
    });
  }

  function startMove(e: ReactPointerEvent, group: ObjectGroup) {
    const first = group.members[0];
    const targets = moveTargets(groups, group, frame);
    let final = { x: group.x, y: group.y };
    drag(
      e,
      (dx, dy, alt) => {
        const p = movePosition(group, dx, dy, frame, targets, scale, alt);
        final = { x: p.x, y: p.y };
        const box = pixelBox({ ...group, x: p.x, y: p.y }, frame);
        setPreview({ first, ...box });
        setGuides(p.guides);
      },
      () => {
        const dx = final.x - group.x,
          dy = final.y - group.y;
        if (Math.abs(dx) >= 0.01 || Math.abs(dy) >= 0.01) latest.current.onMove(first, dx, dy);
      },
    );
  }

  function startResize(e: ReactPointerEvent, group: ObjectGroup, handle: { x: number; y: number }) {
    pressHit.current = true;
    const first = group.members[0];
    latest.current.onSelect(first);
    const start = pixelBox(group, frame);
    const targets = resizeTargets(groups, group, frame);
    let final = start;
    drag(
      e,
      (dx, dy, alt) => {
        const r = resizeBox(start, handle, dx, dy, frame, targets, scale, alt);
        final = r.box;
        setPreview({ first, ...r.box });
        setGuides(r.guides);
      },
      () => {
        if (!resized(start, final)) return;
        const b = boxToUnrotated(final, frame);
        latest.current.onTransform(first, b.x, b.y, b.width, b.height);
      },
    );
  }

  function onPointerDown(e: ReactPointerEvent) {
    if (e.button !== 0) return;
    const p = local(e);
    const first = hitTest(groups, frame, p.x, p.y, props.selected);
    const group = first === null ? undefined : byFirst.get(first);
    pressHit.current = !!group;
    if (!group) return;
    latest.current.onSelect(group.members[0]);
    startMove(e, group);
  }

  function onClick(e: ReactMouseEvent) {
    if (pressHit.current) e.stopPropagation();
    else latest.current.onSelect(null);
  }

  return { guides, preview, onPointerDown, onClick, startResize };
}
