// The stamps of one page: pictures of the signature set placed on it. A
// stamp is picked and dragged with no tool on; the corner handle sizes it;
// a double click on a typed-text stamp types it again.
import { memo, useEffect, useRef, type CSSProperties } from "react";
import { marksPickable, useMarkDrag } from "../annotate/layers/pointerDrag";
import { useT } from "../i18n";
import { fractionToBoxPoint, pixelMoveToFractions } from "../shared/geometry";
import type { PlacedStamp } from "../workspace/model";
import type { SignatureEntry } from "../workspace/state";
import { drawPixels } from "./SignaturePanel";
import { stampHeight } from "./stampGeometry";

export type StampLayerProps = {
  /** The page's stamps with their index in the tab's list. */
  stamps: ReadonlyArray<readonly [PlacedStamp, number]>;
  signatures: readonly SignatureEntry[];
  paper: { width: number; height: number };
  shown: { width: number; height: number };
  selected: number | null;
  tool: string | null;
  editable: boolean;
  onSelect: (index: number) => void;
  onMove: (index: number, x: number, y: number) => void;
  onResize: (index: number, width: number) => void;
  onEditText: (index: number) => void;
};

const LAYER: CSSProperties = {
  position: "absolute",
  inset: 0,
  pointerEvents: "none",
  zIndex: "var(--z-page-text)" as unknown as number,
};
const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** A dragged stamp keeps its lower-left corner within the page. */
export function dragStamp(
  start: { x: number; y: number },
  dx: number,
  dy: number,
  paper: { width: number; height: number },
) {
  const move = pixelMoveToFractions(dx, dy, paper);
  return { x: clamp(start.x + move.dx, 0, 1), y: clamp(start.y + move.dy, 0, 1) };
}

/** A stamp sized by its handle stays within 0.05..1 of the page width. */
export const sizeStamp = (startWidth: number, dx: number, paperWidth: number) =>
  clamp(startWidth + pixelMoveToFractions(dx, 0, { width: paperWidth, height: 1 }).dx, 0.05, 1);

export const StampLayer = memo(function StampLayer(props: StampLayerProps) {
  const t = useT();
  const drag = useMarkDrag();
  const pickable = marksPickable(props.tool, props.editable);
  const pictures = new Map(props.signatures.map((entry) => [entry.id, entry]));
  return (
    <div className="stamp-layer" style={LAYER}>
      {props.stamps.map(([stamp, index]) => {
        const picture = pictures.get(stamp.signature);
        if (!picture) return null;
        const height = stampHeight(stamp.width, picture, props.shown) * props.paper.height;
        const width = stamp.width * props.paper.width;
        const corner = fractionToBoxPoint(stamp, props.paper);
        const selected = index === props.selected;
        return (
          <div
            key={index}
            className={selected ? "stamp selected" : "stamp"}
            data-stamp={index}
            aria-label={stamp.text ? t("Надпись") : t("Подпись")}
            style={{
              left: corner.x,
              top: corner.y - height,
              width,
              height,
              opacity: stamp.opacity,
              transform: stamp.rotationDeg ? `rotate(${stamp.rotationDeg}deg)` : undefined,
              pointerEvents: pickable ? "auto" : "none",
            }}
            onPointerDown={(event) => {
              if (!pickable || event.button !== 0) return;
              props.onSelect(index);
              drag(event, (dx, dy) => {
                const p = dragStamp(stamp, dx, dy, props.paper);
                props.onMove(index, p.x, p.y);
              });
            }}
            onClick={(event) => event.stopPropagation()}
            onDoubleClick={(event) => {
              event.stopPropagation();
              if (stamp.text) props.onEditText(index);
            }}
          >
            <StampPicture entry={picture} />
            {selected && pickable && (
              <span
                className="stamp-handle"
                aria-label={t("Размер")}
                onPointerDown={(event) =>
                  drag(event, (dx) => {
                    const width = sizeStamp(stamp.width, dx, props.paper.width);
                    props.onResize(index, width);
                    // The handle is the lower-right corner: the upper edge stays where it was.
                    const grown =
                      stampHeight(width, picture, props.shown) - stampHeight(stamp.width, picture, props.shown);
                    props.onMove(index, stamp.x, clamp(stamp.y - grown, 0, 1));
                  })
                }
              />
            )}
          </div>
        );
      })}
    </div>
  );
});

function StampPicture({ entry }: { entry: SignatureEntry }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => drawPixels(canvas.current, entry), [entry]);
  return (
    <canvas
      ref={canvas}
      width={entry.width}
      height={entry.height}
      style={{ width: "100%", height: "100%", display: "block" }}
    />
  );
}
