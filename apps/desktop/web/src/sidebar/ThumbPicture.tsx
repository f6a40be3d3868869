// One small page picture from the thumbnail renderer, drawn into a canvas
// once it is there (a placeholder until then), turned by the page's planned
// rotation about the paper's centre.
import { memo, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { turnedSize } from "../shared/geometry";
import { drawPicture } from "../shared/raster";
import type { ThumbnailRenderer } from "./thumbnails";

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
  const canvas = useRef<HTMLCanvasElement>(null);
  const [ready, setReady] = useState(false);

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
      className={ready ? "thumb-sheet" : "thumb-sheet pending"}
      style={{ position: "relative", width: `${width}px`, height: `${height}px`, overflow: "hidden" }}
      aria-label={ready ? undefined : pendingLabel}
    >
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
