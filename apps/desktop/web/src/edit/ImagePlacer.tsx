// The picture placer: trims a picked picture with a crop frame, chooses its
// width on the page, and hands the kept pixels (capped to what the page
// needs) to the tab, which places them as an image object.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { useT } from "../i18n";
import { DecimalField } from "../shared/DecimalField";
import { usePressDrag } from "../shared/pointerDrag";
import {
  cappedSize,
  CROP_HANDLES,
  cropPixels,
  dragCropHandle,
  isWhole,
  moveCrop,
  parseWidthPt,
  placedHeightPt,
  startWidthPt,
  WHOLE,
  type Crop,
  type CropHandle,
} from "./crop";

export type PictureSource = { bitmap: CanvasImageSource & { width: number; height: number }; name: string };
export type PlacedImage = { width: number; height: number; rgba: Uint8ClampedArray };

export type ImagePlacerProps = {
  source: PictureSource;
  pageWidthPt: number;
  pageHeightPt: number;
  onPlace: (image: PlacedImage, widthPt: number, heightPt: number, reduced: boolean) => void;
  onCancel: () => void;
};

const pct = (v: number) => `${(v * 100).toFixed(3)}%`;
const HANDLE_AT: Record<CropHandle, [number, number]> = {
  nw: [0, 0],
  ne: [1, 0],
  sw: [0, 1],
  se: [1, 1],
  n: [0.5, 0],
  s: [0.5, 1],
  w: [0, 0.5],
  e: [1, 0.5],
};

/** The crop region of the picture drawn at `size`, as RGBA rows from the top; null without a 2D canvas. */
export function cropRgba(
  source: PictureSource,
  crop: Crop,
  size: { width: number; height: number },
): PlacedImage | null {
  const full = cropPixels(crop, source.bitmap);
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const ctx = canvas.getContext("2d");
  if (!ctx) return null;
  const sx = crop.left * source.bitmap.width,
    sy = crop.top * source.bitmap.height;
  ctx.drawImage(source.bitmap, sx, sy, full.width, full.height, 0, 0, size.width, size.height);
  return { width: size.width, height: size.height, rgba: ctx.getImageData(0, 0, size.width, size.height).data };
}

export function ImagePlacer({ source, pageWidthPt, onPlace, onCancel }: ImagePlacerProps) {
  const t = useT();
  const [crop, setCrop] = useState<Crop>(WHOLE);
  const [keep, setKeep] = useState(true);
  const [widthPt, setWidthPt] = useState(() => startWidthPt(pageWidthPt));
  const pictureRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const follow = usePressDrag();

  useEffect(() => {
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext("2d");
    if (!canvas || !ctx) return;
    canvas.width = source.bitmap.width;
    canvas.height = source.bitmap.height;
    ctx.drawImage(source.bitmap, 0, 0);
  }, [source]);

  const size = cropPixels(crop, source.bitmap);
  const heightPt = placedHeightPt(widthPt, size);

  function drag(e: ReactPointerEvent, handle: CropHandle | null) {
    const box = pictureRef.current?.getBoundingClientRect();
    const w = box?.width || 1,
      h = box?.height || 1;
    const start = crop;
    follow(e, {
      onMove: (dxPx, dyPx) => {
        const dx = dxPx / w,
          dy = dyPx / h;
        setCrop(handle ? dragCropHandle(start, handle, dx, dy, keep) : moveCrop(start, dx, dy));
      },
    });
  }

  function place() {
    const sent = cappedSize(size, widthPt);
    const image = cropRgba(source, crop, sent);
    if (image) onPlace(image, widthPt, heightPt, sent.reduced);
  }

  const shade = `polygon(0% 0%, 0% 100%, ${pct(crop.left)} 100%, ${pct(crop.left)} ${pct(crop.top)}, ${pct(crop.right)} ${pct(crop.top)}, ${pct(crop.right)} ${pct(crop.bottom)}, ${pct(crop.left)} ${pct(crop.bottom)}, ${pct(crop.left)} 100%, 100% 100%, 100% 0%)`;

  return (
    <div className="image-placer" role="dialog" aria-label={t("Вставка картинки")}>
      <header>
        <h2>{t("Картинка")}</h2>
        <button type="button" aria-label={t("Отменить")} onClick={onCancel}>
          ×
        </button>
      </header>
      <div
        className="placer-picture"
        ref={pictureRef}
        style={{ position: "relative", aspectRatio: `${source.bitmap.width} / ${source.bitmap.height}` }}
      >
        <canvas ref={canvasRef} style={{ width: "100%", height: "100%", display: "block" }} />
        <div className="placer-shade" style={{ position: "absolute", inset: 0, clipPath: shade }} />
        <div
          className="placer-crop"
          style={{
            position: "absolute",
            left: pct(crop.left),
            top: pct(crop.top),
            width: pct(crop.right - crop.left),
            height: pct(crop.bottom - crop.top),
          }}
          onPointerDown={(e) => drag(e, null)}
        >
          {CROP_HANDLES.map((h) => (
            <span
              key={h}
              className="placer-handle"
              aria-label={`${t("Подрезать:")} ${h}`}
              style={{ position: "absolute", left: pct(HANDLE_AT[h][0]), top: pct(HANDLE_AT[h][1]) }}
              onPointerDown={(e) => drag(e, h)}
            />
          ))}
        </div>
      </div>
      <label>
        <input type="checkbox" checked={keep} onChange={(e) => setKeep(e.target.checked)} />
        {t("Держать пропорции")}
      </label>
      <label>
        {t("Ширина на странице")}
        <DecimalField
          value={widthPt}
          min={1}
          max={Math.round(pageWidthPt)}
          step={1}
          onEntry={(text) => setWidthPt(parseWidthPt(text))}
        />
        {t("пт")}
      </label>
      <p className="placer-facts">
        {size.width} × {size.height}
        {t(" точек · на странице")} {widthPt} × {heightPt}
        {t(" пт")}
        {widthPt > pageWidthPt ? t(" · шире страницы") : ""}
      </p>
      <button type="button" disabled={isWhole(crop)} onClick={() => setCrop(WHOLE)}>
        {t("Вся картинка")}
      </button>
      <button type="button" onClick={place}>
        {t("Поставить")}
      </button>
      <p className="hint">
        {t(
          "Отрезанное не попадёт в файл: подрезка делается над самой картинкой, а не областью показа. Дальше её можно двигать по странице — при перетаскивании работают привязки к краям и к соседним элементам.",
        )}
      </p>
    </div>
  );
}
