// Callouts of one page: a box with its text and an arrow to its tip.
// Pressing the box selects and drags it (the whole box stays on the page);
// a double click edits its text in place; the selected one shows its tip
// handle, its resize handle and its remove button.
import type { CSSProperties, PointerEvent as ReactPointerEvent } from "react";
import { memo, useState } from "react";
import type { PlanPoint, Rgb } from "../../engine/editPlan";
import { fractionsToBox, fractionToBoxPoint, pixelMoveToFractions, type Rect, type Size } from "../../shared/geometry";
import { useT } from "../../i18n";
import { вHex } from "../colors/colorMath";
import {
  arrowHead,
  calloutArrowStart,
  CALLOUT_FONT_PT,
  CALLOUT_PADDING_PT,
  dragCallout,
  dragMark,
  resizeCallout,
} from "../marks/records";
import { CalloutEditor } from "./CalloutEditor";
import { marksPickable, useMarkDrag } from "./pointerDrag";

export type LayerCallout = Rect & { tip: PlanPoint | null; color: Rgb; contents: string };
export type CalloutPatch = Partial<Rect> & { tip?: PlanPoint | null; contents?: string };

export type CalloutLayerProps = {
  callouts: ReadonlyArray<readonly [LayerCallout, number]>;
  paper: Size;
  /** CSS pixels per point. */
  scale: number;
  selected: number | null;
  tool?: string | null;
  editable?: boolean;
  onSelect: (index: number) => void;
  onChange: (index: number, patch: CalloutPatch) => void;
  onRemove: (index: number) => void;
};

export const CalloutLayer = memo(function CalloutLayer(props: CalloutLayerProps) {
  const t = useT();
  const { paper, scale } = props;
  const pickable = marksPickable(props.tool, props.editable);
  const drag = useMarkDrag();
  // The callout whose text is being edited in its box.
  const [editing, setEditing] = useState<number | null>(null);
  const finishEditing = (index: number, contents: string, text: string | null) => {
    setEditing(null);
    if (text === null || text === contents) return;
    if (text.trim() === "") props.onRemove(index);
    else props.onChange(index, { contents: text });
  };
  const press = (index: number, run: (dx: number, dy: number) => void) => (e: ReactPointerEvent) => {
    if ((e.button ?? 0) !== 0) return;
    props.onSelect(index);
    drag(e, run);
  };
  return (
    <>
      <svg className="callout-arrows" width={paper.width} height={paper.height}>
        {props.callouts.map(([c, index]) => {
          if (!c.tip) return null;
          const from = fractionToBoxPoint((([x, y]) => ({ x, y }))(calloutArrowStart(c, c.tip)), paper);
          const to = fractionToBoxPoint({ x: c.tip[0], y: c.tip[1] }, paper);
          const head = arrowHead(from, to);
          const d =
            `M ${from.x} ${from.y} L ${to.x} ${to.y}` +
            (head ? ` M ${head[0].x} ${head[0].y} L ${to.x} ${to.y} L ${head[1].x} ${head[1].y}` : "");
          return (
            <path
              key={index}
              className={index === props.selected ? "callout-arrow active" : "callout-arrow"}
              d={d}
              stroke={вHex(c.color)}
            />
          );
        })}
      </svg>
      {props.callouts.map(([c, index]) => {
        const selected = index === props.selected;
        const edited = editing === index && pickable;
        const box: CSSProperties = {
          ...fractionsToBox(c, paper),
          fontSize: CALLOUT_FONT_PT * scale,
          padding: CALLOUT_PADDING_PT * scale,
          boxSizing: "border-box",
          color: "#1a1a1a",
          ["--callout-line" as string]: вHex(c.color),
          pointerEvents: pickable ? "auto" : "none",
        };
        return (
          <div
            key={index}
            className={selected ? "callout selected" : "callout"}
            style={box}
            onPointerDown={
              pickable && !edited
                ? press(index, (dx, dy) => props.onChange(index, dragCallout(c, dx, dy, paper)))
                : undefined
            }
            onClick={(e) => e.stopPropagation()}
            onDoubleClick={(e) => {
              e.stopPropagation();
              if (pickable) setEditing(index);
            }}
          >
            {edited ? (
              <CalloutEditor contents={c.contents} onDone={(text) => finishEditing(index, c.contents, text)} />
            ) : (
              c.contents
            )}
            {selected && pickable && !edited && (
              <>
                <span
                  className="callout-handle"
                  title={t("Потяните, чтобы изменить размер врезки")}
                  aria-label={t("Потяните, чтобы изменить размер врезки")}
                  onPointerDown={press(index, (dx, dy) => {
                    const move = pixelMoveToFractions(dx, dy, paper);
                    props.onChange(index, resizeCallout(c, move.dx, move.dy));
                  })}
                />
                <button
                  type="button"
                  className="callout-remove"
                  title={t("Убрать выноску")}
                  aria-label={t("Убрать выноску")}
                  onPointerDown={(e) => e.stopPropagation()}
                  onClick={(e) => {
                    e.stopPropagation();
                    props.onRemove(index);
                  }}
                >
                  ×
                </button>
              </>
            )}
          </div>
        );
      })}
      {props.callouts.map(([c, index]) => {
        if (index !== props.selected || !pickable || !c.tip || editing === index) return null;
        const at = fractionToBoxPoint({ x: c.tip[0], y: c.tip[1] }, paper);
        const tip = c.tip;
        return (
          <span
            key={`tip-${index}`}
            className="callout-tip"
            title={t("Потяните, чтобы показать на другое место")}
            aria-label={t("Потяните, чтобы показать на другое место")}
            style={{ left: at.x, top: at.y, background: вHex(c.color) }}
            onPointerDown={press(index, (dx, dy) => {
              const p = dragMark({ x: tip[0], y: tip[1] }, dx, dy, paper);
              props.onChange(index, { tip: [p.x, p.y] });
            })}
            onClick={(e) => e.stopPropagation()}
          />
        );
      })}
    </>
  );
});
