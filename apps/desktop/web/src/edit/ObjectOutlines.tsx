// What the object layer draws: the outlines of the groups hovered, selected
// or hidden, the selected group's frame with its handles, and the snap guides.
import type { PointerEvent as ReactPointerEvent } from "react";
import { useT } from "../i18n";
import type { BoxRect } from "../shared/geometry";
import type { ObjectGroup } from "./grouping";
import { HANDLES, handleCentre, objectKindLabel, pixelBox, type LayerFrame } from "./layerGeometry";
import type { Guide } from "./objectDrag";
import type { Preview } from "./useObjectGestures";

export function ObjectBoxes(props: {
  byFirst: ReadonlyMap<number, ObjectGroup>;
  frame: LayerFrame;
  hover: number | null;
  selected: number | null;
  hidden: ReadonlySet<number>;
  preview: Preview | null;
}) {
  const t = useT();
  const { byFirst, frame, hover, selected, hidden, preview } = props;
  const shown = new Set<number>();
  if (hover !== null) shown.add(hover);
  if (selected !== null) shown.add(selected);
  for (const first of byFirst.keys()) if (hidden.has(first)) shown.add(first);

  return [...shown].flatMap((first) => {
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
}

/** The selected group's frame and its resize handles. */
export function SelectionFrame(props: {
  box: BoxRect;
  onHandleDown: (e: ReactPointerEvent, handle: (typeof HANDLES)[number]) => void;
}) {
  const { box } = props;
  return (
    <>
      <div className="object-frame" style={{ left: box.left, top: box.top, width: box.width, height: box.height }} />
      {HANDLES.map((h) => (
        <div
          key={h.id}
          className="object-handle"
          data-handle={h.id}
          style={{ ...handleCentre(box, h), cursor: h.cursor }}
          onPointerDown={(e) => props.onHandleDown(e, h)}
        />
      ))}
    </>
  );
}

export function SnapGuides({ guides }: { guides: readonly Guide[] }) {
  return guides.map((g, i) => (
    <div
      key={i}
      className="snap-guide"
      style={
        g.orientation === "v"
          ? { left: g.px, top: 0, width: 1, height: "100%" }
          : { top: g.px, left: 0, height: 1, width: "100%" }
      }
    />
  ));
}
