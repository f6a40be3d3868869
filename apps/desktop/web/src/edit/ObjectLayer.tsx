// The edit mode's layer over a page: outlines the object groups, finds the
// one a click means, and moves or resizes it with snapping. It edits nothing
// itself; moves and new boxes go to the Workspace through the callbacks.
import {
  memo,
  useEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
} from "react";
import { useT } from "../i18n";
import type { BoxRect } from "../shared/geometry";
import { useDrag } from "../shared/pointerDrag";
import type { ObjectGroup } from "./grouping";
import { HANDLES, handleCentre, hitTest, objectKindLabel, pixelBox, type LayerFrame } from "./layerGeometry";
import { boxToUnrotated, movePosition, moveTargets, resized, resizeBox, resizeTargets, type Guide } from "./objectDrag";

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

type Preview = BoxRect & { first: number };

export const ObjectLayer = memo(function ObjectLayer(props: ObjectLayerProps) {
  const t = useT();
  const { groups, paper, pageWidthPt, pageHeightPt, rotationDeg, scale, selected, hidden } = props;
  const frame: LayerFrame = useMemo(
    () => ({ paper: { width: paper.width, height: paper.height }, pageWidthPt, pageHeightPt, rotationDeg }),
    [paper.width, paper.height, pageWidthPt, pageHeightPt, rotationDeg],
  );
  const layerRef = useRef<HTMLDivElement>(null);
  const [hover, setHover] = useState<number | null>(null);
  const [guides, setGuides] = useState<Guide[]>([]);
  const [preview, setPreview] = useState<Preview | null>(null);
  const hoverFrame = useRef<{ id: number; x: number; y: number } | null>(null);
  const follow = useDrag();
  // Whether the last press met a group or a handle: its click then goes no further.
  const pressHit = useRef(false);
  const latest = useRef(props);
  latest.current = props;

  useEffect(
    () => () => {
      if (hoverFrame.current) cancelAnimationFrame(hoverFrame.current.id);
    },
    [],
  );

  const byFirst = useMemo(
    () => new Map(groups.filter((g) => g.members.length).map((g) => [g.members[0], g])),
    [groups],
  );

  const local = (e: { clientX: number; clientY: number }) => {
    const r = layerRef.current?.getBoundingClientRect();
    return { x: e.clientX - (r?.left ?? 0), y: e.clientY - (r?.top ?? 0) };
  };

  /** Follows the pointer until release; the preview and the guides go with the drag. */
  function drag(
    start: { clientX: number; clientY: number },
    onMove: (dx: number, dy: number, alt: boolean) => void,
    onUp: () => void,
  ) {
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
    e.stopPropagation();
    e.preventDefault();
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
    const first = hitTest(groups, frame, p.x, p.y);
    const group = first === null ? undefined : byFirst.get(first);
    pressHit.current = !!group;
    if (!group) return;
    e.stopPropagation();
    e.preventDefault();
    latest.current.onSelect(group.members[0]);
    startMove(e, group);
  }

  function onClick(e: ReactMouseEvent) {
    if (pressHit.current) e.stopPropagation();
    else latest.current.onSelect(null);
  }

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
        setHover(hitTest(latest.current.groups, frame, scheduled.x, scheduled.y));
      }),
    };
    hoverFrame.current = scheduled;
  }

  function onPointerLeave() {
    if (hoverFrame.current) cancelAnimationFrame(hoverFrame.current.id);
    hoverFrame.current = null;
    setHover(null);
  }

  const shown = new Set<number>();
  if (hover !== null) shown.add(hover);
  if (selected !== null) shown.add(selected);
  for (const first of byFirst.keys()) if (hidden.has(first)) shown.add(first);

  const boxes = [...shown].flatMap((first) => {
    const g = byFirst.get(first);
    if (!g) return [];
    let b = pixelBox(g, frame);
    if (b.width < 1 && b.height < 1) return [];
    if (preview?.first === first) b = { ...b, left: preview.left, top: preview.top };
    const classes = ["object-box"];
    if (first === selected) classes.push("selected");
    if (first === hover) classes.push("hover");
    if (hidden.has(first)) classes.push("hidden");
    return [
      <div
        key={first}
        className={classes.join(" ")}
        title={g.text || objectKindLabel(g.kind, t)}
        style={{ left: b.left, top: b.top, width: Math.max(1, b.width), height: Math.max(1, b.height) }}
      />,
    ];
  });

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
      {boxes}
      {frameBox && selectedGroup && (
        <>
          <div
            className="object-frame"
            style={{ left: frameBox.left, top: frameBox.top, width: frameBox.width, height: frameBox.height }}
          />
          {HANDLES.map((h) => (
            <div
              key={h.id}
              className="object-handle"
              data-handle={h.id}
              style={{ ...handleCentre(frameBox!, h), cursor: h.cursor }}
              onPointerDown={(e) => startResize(e, selectedGroup, h)}
            />
          ))}
        </>
      )}
      {guides.map((g, i) => (
        <div
          key={i}
          className="snap-guide"
          style={
            g.orientation === "v"
              ? { left: g.px, top: 0, width: 1, height: "100%" }
              : { top: g.px, left: 0, height: 1, width: "100%" }
          }
        />
      ))}
    </div>
  );
});
