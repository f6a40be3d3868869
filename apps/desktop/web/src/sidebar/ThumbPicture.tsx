// One small page picture from the thumbnail renderer, drawn into a canvas
// once it is there (a placeholder until then), turned by the page's planned
// rotation about the paper's centre. A page that could not be drawn says so
// with a mark and a short word, the reason in its tooltip.
import { memo, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { fill, useT } from "../i18n";
import { turnedSize } from "../shared/geometry";
import { drawPicture } from "../shared/raster";
import { failureReason, useThumbFailure } from "./thumbFailure";
import type { ThumbnailRenderer } from "./thumbnails";

/** Papers narrower than this show the mark alone: the word would not fit. */
const WORD_FITS_PX = 60;

export type ThumbPictureProps = {
  renderer: ThumbnailRenderer;
  pictureKey: string;
  /** The paper box, CSS pixels. */
  width: number;
  height: number;
  rotationDeg: number;
  /** Label of the placeholder, if any. */
  pendingLabel?: string;
};

export const ThumbPicture = memo(function ThumbPicture({
  renderer,
  pictureKey,
  width,
  height,
  rotationDeg,
  pendingLabel,
}: ThumbPictureProps) {
  const t = useT();
  const canvas = useRef<HTMLCanvasElement>(null);
  const [ready, setReady] = useState(false);
  const failure = useThumbFailure(renderer, pictureKey);
  const failed = !ready && failure !== undefined;

  useLayoutEffect(() => {
    const draw = () => {
      const picture = renderer.get(pictureKey);
      const drawn = !!picture && !!canvas.current && drawPicture(canvas.current, picture);
      setReady(drawn);
      return drawn;
    };
    if (draw()) return;
    return renderer.subscribe((key) => {
      if (key === pictureKey) draw();
    });
  }, [renderer, pictureKey]);

  const turned = turnedSize({ width, height }, rotationDeg);
  return (
    <div
      className={ready ? "thumb-sheet" : failed ? "thumb-sheet failed" : "thumb-sheet pending"}
      style={{ position: "relative", width: `${width}px`, height: `${height}px`, overflow: "hidden" }}
      aria-label={ready || failed ? undefined : pendingLabel}
      title={
        failed ? fill(t("Не удалось показать страницу: {error}"), { error: failureReason(failure, t) }) : undefined
      }
    >
      {failed && (
        <span className="thumb-failed">
          <span className="thumb-failed-mark" aria-hidden="true">
            ⚠
          </span>
          {width >= WORD_FITS_PX && <span className="thumb-failed-word">{t("Не удалось показать")}</span>}
        </span>
      )}
      <canvas
        ref={canvas}
        className="thumb-canvas"
        style={{
          position: "absolute",
          left: `${(width - turned.width) / 2}px`,
          top: `${(height - turned.height) / 2}px`,
          width: `${turned.width}px`,
          height: `${turned.height}px`,
          transform: rotationDeg ? `rotate(${rotationDeg}deg)` : undefined,
          visibility: ready ? "visible" : "hidden",
        }}
      />
    </div>
  );
});

export type Viewport = { top: number; height: number };

/**
 * The scroll offset and height of a scrolling list, measured on every scroll
 * and resize, and a function that measures it at once (after the list was
 * scrolled by code, so its rows come with the scroll, not a frame later).
 */
export function useViewport(ref: RefObject<HTMLElement | null>): [Viewport, () => void] {
  const [viewport, setViewport] = useState<Viewport>({ top: 0, height: 0 });
  const measureNow = useRef(() => {});
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    const measure = () =>
      setViewport((was) =>
        was.top === element.scrollTop && was.height === element.clientHeight
          ? was
          : { top: element.scrollTop, height: element.clientHeight },
      );
    measureNow.current = measure;
    measure();
    element.addEventListener("scroll", measure, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => {
      measureNow.current = () => {};
      element.removeEventListener("scroll", measure);
      observer?.disconnect();
    };
  }, [ref]);
  return [viewport, () => measureNow.current()];
}
