// Ink drawings of one page, and the capture of a new stroke while the draw
// tool is on. Widths follow the zoom, so a stroke looks as it will be saved.
import { memo, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { Rgb } from "../../engine/editPlan";
import { contentBox, pixelMoveToFractions, type Size } from "../../shared/geometry";
import { toolById } from "../../workspace/tools";
import { вHex } from "../colors/colorMath";
import {
  drawingShift,
  finishStroke,
  inkWidthPx,
  pointerPoint,
  smoothStroke,
  straightLine,
  strokePath,
  type InkPoint,
} from "../ink/ink";
import { marksPickable, useMarkDrag } from "./pointerDrag";

export type LayerDrawing = { strokes: readonly (readonly InkPoint[])[]; color: Rgb; width: number; opacity?: number };

export type InkLayerProps = {
  drawings: ReadonlyArray<readonly [LayerDrawing, number]>;
  paper: Size;
  /** CSS pixels per point. */
  scale: number;
  selected: number | null;
  onSelect: (index: number) => void;
  /** Offset in page fractions since the previous report. */
  onMove: (index: number, dx: number, dy: number) => void;
  tool?: string | null;
  editable?: boolean;
  /** The pen: colour, width in points, brush opacity and smoothing passes. */
  activeColor: Rgb;
  activeWidth: number;
  activeOpacity: number;
  passes: number;
  /** A finished stroke (only while the draw tool is on). */
  onStroke?: (stroke: InkPoint[]) => void;
};

type Capture = { points: InkPoint[]; straight: [InkPoint, InkPoint] | null; frame: number | null };

export const InkLayer = memo(function InkLayer(props: InkLayerProps) {
  const { paper, scale } = props;
  const [shown, setShown] = useState<InkPoint[] | null>(null);
  const capture = useRef<Capture | null>(null);
  const surface = useRef<HTMLDivElement>(null);
  const drag = useMarkDrag();
  const pickable = marksPickable(props.tool, props.editable);
  const drawing = toolById(props.tool)?.gesture === "ink" && props.editable !== false && !!props.onStroke;

  const press = (e: ReactPointerEvent<HTMLDivElement>) => {
    if ((e.button ?? 0) !== 0 || !surface.current) return;
    const box = contentBox(surface.current);
    const first = pointerPoint(e.clientX, e.clientY, box);
    const mine: Capture = { points: [first], straight: null, frame: null };
    // Ends this capture (a later one is left alone) and gives what it caught.
    const drop = () => {
      if (mine.frame !== null) cancelAnimationFrame(mine.frame);
      mine.frame = null;
      if (capture.current === mine) {
        capture.current = null;
        setShown(null);
      }
      return mine;
    };
    // A move only records its point; the shown stroke is worked out once a
    // frame from every point captured, however many moves came in between.
    const show = () => {
      const c = capture.current;
      if (!c) return;
      c.frame = null;
      setShown(c.straight ?? smoothStroke(c.points, props.passes));
    };
    drag(
      e,
      (_dx, _dy, move) => {
        const at = pointerPoint(move.clientX, move.clientY, box);
        if (move.shiftKey) mine.straight = straightLine(mine.points[0], at, paper);
        else {
          mine.straight = null;
          mine.points.push(at);
        }
        if (mine.frame === null) mine.frame = requestAnimationFrame(show);
      },
      () => {
        const c = drop();
        const stroke = finishStroke(c.points, c.straight, props.passes, paper);
        if (stroke) props.onStroke?.(stroke);
      },
      // A dropped capture (the system took the pointer, or the layer went away) draws nothing.
      drop,
    );
    capture.current = mine;
    setShown([first]);
  };

  const pressStroke = (index: number) => (e: ReactPointerEvent) => {
    if ((e.button ?? 0) !== 0) return;
    props.onSelect(index);
    // The drawing follows the pointer's offset from the press as far as the
    // page lets it go whole, so it comes back with the pointer from an edge.
    const strokes = props.drawings.find(([, i]) => i === index)?.[0].strokes ?? [];
    let last = { dx: 0, dy: 0 };
    drag(e, (dx, dy) => {
      const move = pixelMoveToFractions(dx, dy, paper);
      const to = drawingShift(strokes, move.dx, move.dy);
      if (to.dx === last.dx && to.dy === last.dy) return;
      props.onMove(index, to.dx - last.dx, to.dy - last.dy);
      last = to;
    });
  };

  return (
    <div
      ref={surface}
      className="ink-surface"
      style={{
        position: "absolute",
        inset: 0,
        pointerEvents: drawing ? "auto" : "none",
        cursor: drawing ? "crosshair" : undefined,
      }}
      onPointerDown={drawing ? press : undefined}
    >
      <svg className="ink-layer" width={paper.width} height={paper.height}>
        {props.drawings.map(([d, index]) => (
          <g key={index} opacity={d.opacity ?? 1}>
            {d.strokes.map((s, i) => (
              <path
                key={i}
                className={index === props.selected ? "ink-stroke selected" : "ink-stroke"}
                d={strokePath(s, paper)}
                stroke={вHex(d.color)}
                strokeWidth={inkWidthPx(d.width, scale)}
                style={{ pointerEvents: pickable ? "stroke" : "none" }}
                onPointerDown={pickable ? pressStroke(index) : undefined}
                onClick={(e) => e.stopPropagation()}
              />
            ))}
          </g>
        ))}
        {shown && shown.length >= 2 && (
          <path
            className="ink-stroke active"
            d={strokePath(shown, paper)}
            stroke={вHex(props.activeColor)}
            strokeWidth={inkWidthPx(props.activeWidth, scale)}
            strokeOpacity={props.activeOpacity}
            style={{ pointerEvents: "none" }}
          />
        )}
      </svg>
    </div>
  );
});
