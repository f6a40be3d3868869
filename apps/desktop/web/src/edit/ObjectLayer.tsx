// The edit mode's layer over a page: outlines the object groups, finds the
// one a click means, and moves or resizes it with snapping. It edits nothing
// itself; moves and new boxes go to the Workspace through the callbacks. The
// hover (useObjectHover), the presses and drags (useObjectGestures) and the
// drawing (ObjectOutlines) each live apart.
import { memo, useMemo, useRef } from "react";
import type { BoxRect } from "../shared/geometry";
import type { ObjectGroup } from "./grouping";
import { groupsInPlace, pixelBox, type LayerFrame } from "./layerGeometry";
import { ObjectBoxes, SelectionFrame, SnapGuides } from "./ObjectOutlines";
import { useObjectGestures } from "./useObjectGestures";
import { useObjectHover } from "./useObjectHover";

export type ObjectLayerProps = {
  groups: readonly ObjectGroup[];
  paper: { width: number; height: number };
  pageWidthPt: number;
  pageHeightPt: number;
  rotationDeg: number;
  scale: number;
  selected: number | null;
  hidden: ReadonlySet<number>;
  onSelect: (first: number | null) => void;
  onMove: (first: number, dx: number, dy: number) => void;
  onTransform: (first: number, x: number, y: number, width: number, height: number) => void;
};

export const ObjectLayer = memo(function ObjectLayer(props: ObjectLayerProps) {
  const { paper, pageWidthPt, pageHeightPt, rotationDeg, selected, hidden } = props;
  // Hidden groups where they lay, so their boxes can be seen and clicked.
  const groups = useMemo(() => groupsInPlace(props.groups, hidden), [props.groups, hidden]);
  const frame: LayerFrame = useMemo(
    () => ({ paper: { width: paper.width, height: paper.height }, pageWidthPt, pageHeightPt, rotationDeg }),
    [paper.width, paper.height, pageWidthPt, pageHeightPt, rotationDeg],
  );
  const layerRef = useRef<HTMLDivElement>(null);
  const latestGroups = useRef(groups);
  latestGroups.current = groups;

  const byFirst = useMemo(
    () => new Map(groups.filter((g) => g.members.length).map((g) => [g.members[0], g])),
    [groups],
  );

  const local = (e: { clientX: number; clientY: number }) => {
    const r = layerRef.current?.getBoundingClientRect();
    return { x: e.clientX - (r?.left ?? 0), y: e.clientY - (r?.top ?? 0) };
  };

  const { hover, onPointerMove, onPointerLeave } = useObjectHover(() => latestGroups.current, frame, local);
  const { guides, preview, onPointerDown, onClick, startResize } = useObjectGestures(
    { ...props, groups },
    frame,
    byFirst,
    local,
  );

  const selectedGroup = selected === null ? undefined : byFirst.get(selected);
  let frameBox: BoxRect | null = null;
  if (selectedGroup && !hidden.has(selected!))
    frameBox = preview?.first === selected ? preview : pixelBox(selectedGroup, frame);

  return (
    <div
      ref={layerRef}
      className={hover !== null ? "object-overlay over-object" : "object-overlay"}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerLeave={onPointerLeave}
      onClick={onClick}
    >
      <ObjectBoxes
        byFirst={byFirst}
        frame={frame}
        hover={hover}
        selected={selected}
        hidden={hidden}
        preview={preview}
      />
      {frameBox && selectedGroup && (
        <SelectionFrame box={frameBox} onHandleDown={(e, h) => startResize(e, selectedGroup, h)} />
      )}
      <SnapGuides guides={guides} />
    </div>
  );
});
