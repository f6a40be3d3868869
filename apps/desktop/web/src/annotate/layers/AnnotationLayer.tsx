// Annotations and markups of one page: boxes in page fractions, notes as
// icons at their point; pressing one selects it and drags it.
import type { CSSProperties, PointerEvent as ReactPointerEvent } from "react";
import { memo } from "react";
import type { Rgb } from "../../engine/editPlan";
import { fractionsToBox, fractionToBoxPoint, type Size } from "../../shared/geometry";
import { useT } from "../../i18n";
import { вHex } from "../colors/colorMath";
import { dragMark } from "../marks/records";
import { marksPickable, useMarkDrag, type MarkDrag } from "./pointerDrag";

type Box = { x: number; y: number; width: number; height: number; color: Rgb; opacity: number };
export type LayerAnnotation = Box & { kind: string; contents: string };
export type LayerMarkup = Box & { kind: string };

type Common = {
  paper: Size;
  selected: number | null;
  onSelect: (index: number) => void;
  onMove: (index: number, x: number, y: number) => void;
  /** The active annotate tool: marks let the pointer through to it. */
  tool?: string | null;
  /** False on a page shown read-only: marks take no presses. */
  editable?: boolean;
  /** How the page's text is turned as shown (0, 90, 180, 270): where text lines draw their line. */
  turn?: number;
};

function boxStyle(r: Box, paper: Size): CSSProperties {
  return { position: "absolute", ...fractionsToBox(r, paper) };
}

/**
 * Whether a line along text runs down the screen, as the saved file draws
 * it: on a page turned a quarter either way, when its box is taller than
 * wide as shown (longer across the page's own space, where the text runs).
 */
const downTheScreen = (a: LayerAnnotation, paper: Size, turn: number) =>
  turn % 180 !== 0 && a.height * paper.height > a.width * paper.width;

/**
 * An underline or a strike-out as the saved file draws it: a line along the
 * box's text, 7 % of the box's depth across the text thick (at least a
 * pixel), at the text's foot or through its middle; the rest of the box
 * stays clear but takes presses. Text running down the screen has its foot
 * at the left on a page turned by 90, at the right by 270.
 */
function textLine(a: LayerAnnotation, paper: Size, color: string, turn: number): CSSProperties {
  const sideways = downTheScreen(a, paper, turn);
  const across = sideways ? a.width * paper.width : a.height * paper.height;
  const thick = Math.max(across * 0.07, 1);
  const footFirst = sideways && turn === 90;
  const offset =
    a.kind === "strikeout" ? Math.max(0, across / 2 - thick / 2) : footFirst ? 0 : Math.max(0, across - thick);
  return {
    backgroundImage: `linear-gradient(${color}, ${color})`,
    backgroundSize: sideways ? `${thick}px 100%` : `100% ${thick}px`,
    backgroundPosition: sideways ? `${offset}px 0` : `0 ${offset}px`,
    backgroundRepeat: "no-repeat",
  };
}

/** A wavy line along the text's foot, as textLine places it. */
function squiggle(a: LayerAnnotation, paper: Size, color: string, turn: number): CSSProperties {
  const sideways = downTheScreen(a, paper, turn);
  return {
    backgroundImage: `repeating-linear-gradient(${sideways ? 45 : 135}deg, ${color} 0 2px, transparent 2px 4px)`,
    backgroundSize: sideways ? "3px 100%" : "100% 3px",
    backgroundPosition: sideways ? (turn === 90 ? "left" : "right") : "bottom",
    backgroundRepeat: sideways ? "repeat-y" : "repeat-x",
  };
}

function pressHandler(drag: MarkDrag, props: Common, index: number, start: { x: number; y: number }) {
  return (e: ReactPointerEvent) => {
    if ((e.button ?? 0) !== 0) return;
    props.onSelect(index);
    drag(e, (dx, dy) => {
      const p = dragMark(start, dx, dy, props.paper);
      props.onMove(index, p.x, p.y);
    });
  };
}

const LAYER: CSSProperties = {
  position: "absolute",
  inset: 0,
  pointerEvents: "none",
  zIndex: "var(--z-page-text)" as unknown as number,
};

export const AnnotationLayer = memo(function AnnotationLayer(
  props: Common & { annotations: ReadonlyArray<readonly [LayerAnnotation, number]> },
) {
  const t = useT();
  const drag = useMarkDrag();
  const pickable = marksPickable(props.tool, props.editable);
  const events: CSSProperties = { pointerEvents: pickable ? "auto" : "none" };
  return (
    <div className="annotation-layer" style={LAYER}>
      {props.annotations.map(([a, index]) => {
        const selected = index === props.selected;
        const onPointerDown = pickable ? pressHandler(drag, props, index, { x: a.x, y: a.y }) : undefined;
        const color = вHex(a.color);
        if (a.kind === "note") {
          return (
            <button
              type="button"
              key={index}
              className={selected ? "annot-note note-icon selected" : "annot-note note-icon"}
              style={{
                ...events,
                position: "absolute",
                left: fractionToBoxPoint(a, props.paper).x,
                top: fractionToBoxPoint(a, props.paper).y - 20,
                width: 20,
                height: 20,
                background: color,
              }}
              title={a.contents || t("Записка")}
              aria-label={t("Записка")}
              onPointerDown={onPointerDown}
              onClick={(e) => e.stopPropagation()}
            />
          );
        }
        let look: CSSProperties;
        if (a.kind === "highlight") look = { background: color, opacity: a.opacity };
        else if (a.kind === "square") look = { border: `2px solid ${color}`, boxSizing: "border-box" };
        else if (a.kind === "squiggly") look = squiggle(a, props.paper, color, props.turn ?? 0);
        else if (a.kind === "underline" || a.kind === "strikeout")
          look = textLine(a, props.paper, color, props.turn ?? 0);
        else look = { background: color };
        return (
          <div
            key={index}
            className={selected ? "annotation selected" : "annotation"}
            data-kind={a.kind}
            style={{ ...boxStyle(a, props.paper), ...look, ...events }}
            title={a.contents || undefined}
            onPointerDown={onPointerDown}
            onClick={(e) => e.stopPropagation()}
          />
        );
      })}
    </div>
  );
});

export const MarkupLayer = memo(function MarkupLayer(
  props: Common & { markups: ReadonlyArray<readonly [LayerMarkup, number]> },
) {
  const t = useT();
  const drag = useMarkDrag();
  const pickable = marksPickable(props.tool, props.editable);
  return (
    <div className="markup-layer" style={LAYER}>
      {props.markups.map(([m, index]) => (
        <div
          key={index}
          className={index === props.selected ? "markup selected" : "markup"}
          data-kind={m.kind}
          aria-label={t("Разметка на странице")}
          style={{
            ...boxStyle(m, props.paper),
            background: вHex(m.color),
            opacity: m.opacity,
            pointerEvents: pickable ? "auto" : "none",
          }}
          onPointerDown={pickable ? pressHandler(drag, props, index, { x: m.x, y: m.y }) : undefined}
          onClick={(e) => e.stopPropagation()}
        />
      ))}
    </div>
  );
});
