// Binds one page's pictures to its two canvases: the base canvas fills the
// unturned page box, the tile canvas lies over the part its region covers.
// The box is turned by the planned rotation about the page's centre. The
// base canvas comes from the pool of page canvases while the page is mounted.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { flushSync } from "react-dom";
import type { RenderedPage } from "../../engine/render";
import { contentBox, turnedSize, unturnBoxRect } from "../../shared/geometry";
import { drawInBands } from "../../shared/bandedDraw";
import { drawPicture, drawRendered, pixelRatio, type Picture } from "../../shared/raster";
import { baseCanvases, shown } from "./canvasPool";
import { PagePicture, type PictureState } from "./pagePicture";
import type { PictureSource } from "./picturesAhead";
import type { Region, Visible } from "./planning";
import { RANK_OFF_SCREEN, RANK_TILE, RANK_VISIBLE } from "./renderQueue";

/** CSS pixels of a page box that may show at the view's edge while the page counts as off screen. */
const EDGE_PX = 4;

const isRendered = (picture: RenderedPage | Picture): picture is RenderedPage => "rgba" in picture;

function draw(canvas: HTMLCanvasElement, picture: RenderedPage | Picture): boolean {
  return isRendered(picture) ? drawRendered(canvas, picture) : drawPicture(canvas, picture);
}

export type PagePictureRefs = {
  paper: RefObject<HTMLElement | null>;
  /** The turned box the base canvas is put in, first. */
  turn: RefObject<HTMLElement | null>;
  tile: RefObject<HTMLCanvasElement | null>;
};

export type UsePagePictureOptions = {
  handle: PictureSource | null;
  pageIndex: number;
  rotationDeg: number;
  width: number;
  height: number;
  pageKey: string;
  scrollTop: number;
  scrollLeft: number;
};

/**
 * How far a page box lies from its scrolling view; a page in view ranks by
 * how little of the view it fills (the page the reader looks at goes first).
 * Hidden views rank last.
 */
function rankFor(paper: HTMLElement | null, kind: "base" | "tile"): number {
  const view = paper?.closest(".page-scroll");
  if (!paper || !view) return 1e9;
  const p = paper.getBoundingClientRect();
  const v = view.getBoundingClientRect();
  if (v.width === 0 && v.height === 0) return 1e9;
  const gap = Math.max(0, p.top - v.bottom, v.top - p.bottom, p.left - v.right, v.left - p.right);
  const across = Math.max(0, Math.min(p.right, v.right) - Math.max(p.left, v.left));
  const down = Math.max(0, Math.min(p.bottom, v.bottom) - Math.max(p.top, v.top));
  // A page of which no more than its edge shows (the border of the page
  // above one gone to) is not on screen.
  if (across <= EDGE_PX || down <= EDGE_PX) return RANK_OFF_SCREEN + gap;
  const shown = across * down;
  const unfilled = 1 - Math.min(1, shown / Math.max(1, v.width * v.height));
  return (kind === "base" ? RANK_VISIBLE : RANK_TILE) + 0.9 * unfilled;
}

/** The visible part of the page box, mapped into the unturned box. */
function visiblePart(paper: HTMLElement | null, width: number, height: number, rotationDeg: number): Visible | null {
  const view = paper?.closest(".page-scroll");
  if (!paper || !view) return null;
  // Measured inside the paper's border: the box is the page.
  const { left, top } = contentBox(paper);
  const v = view.getBoundingClientRect();
  const shown = {
    left: Math.max(0, v.left - left),
    top: Math.max(0, v.top - top),
    right: Math.min(width, v.right - left),
    bottom: Math.min(height, v.bottom - top),
  };
  if (shown.right <= shown.left || shown.bottom <= shown.top) return null;
  const box = unturnBoxRect(
    { left: shown.left, top: shown.top, width: shown.right - shown.left, height: shown.bottom - shown.top },
    rotationDeg,
    { width, height },
  );
  return { left: box.left, top: box.top, right: box.left + box.width, bottom: box.top + box.height };
}

export function usePagePicture(refs: PagePictureRefs, options: UsePagePictureOptions): PictureState {
  const [state, setState] = useState<PictureState>({ drawn: false, error: null });
  const latest = useRef(options);
  latest.current = options;
  const controller = useRef<PagePicture | null>(null);
  const tileRegion = useRef<Region | null>(null);
  const base = useRef<HTMLCanvasElement | null>(null);
  const updating = useRef(false);
  // Each tile drawn or hidden ends a drawing still going on in bands.
  const tileDrawing = useRef(0);
  if (!controller.current) {
    controller.current = new PagePicture({
      drawBase: (picture) => {
        const canvas = base.current;
        if (!canvas || !draw(canvas, picture)) return false;
        shown(canvas);
        return true;
      },
      drawTile: (picture, region) => {
        const canvas = refs.tile.current;
        const drawing = (tileDrawing.current += 1);
        const show = () => {
          tileRegion.current = region;
          placeTile(canvas!, region, latest.current);
          canvas!.style.visibility = "visible";
        };
        if (!canvas) return;
        // No tile shows yet (the page was just zoomed in): the base shows,
        // stretched, while the tile is drawn out of sight a band at a time.
        if (tileRegion.current === null && isRendered(picture)) {
          const live = () => tileDrawing.current === drawing && refs.tile.current === canvas;
          void drawInBands(canvas, picture, live).then((done) => {
            if (done && live()) show();
          });
          return;
        }
        if (draw(canvas, picture)) show();
      },
      hideTile: () => {
        tileDrawing.current += 1;
        tileRegion.current = null;
        if (refs.tile.current) refs.tile.current.style.visibility = "hidden";
      },
      measureVisible: () => {
        const { width, height, rotationDeg } = latest.current;
        return visiblePart(refs.paper.current, width, height, rotationDeg);
      },
      rank: (kind) => rankFor(refs.paper.current, kind),
      // A picture that arrives is shown drawn in the frame that paints its
      // pixels, not once React gets round to it; one taken from the store
      // while the page is laid out is part of that render already.
      changed: (next) => (updating.current ? setState(next) : flushSync(() => setState(next))),
    });
  }

  const { handle, pageIndex, rotationDeg, width, height, pageKey, scrollTop, scrollLeft } = options;
  // Declared first: the canvas is in place before the first picture is drawn.
  useLayoutEffect(() => {
    const canvas = baseCanvases.take("page-base");
    refs.turn.current?.prepend(canvas);
    base.current = canvas;
    return () => {
      base.current = null;
      baseCanvases.give(canvas);
    };
  }, [refs.turn]);
  useLayoutEffect(() => {
    // A tile drawn at another size stays in place, scaled, until a sharp one replaces it.
    if (tileRegion.current && refs.tile.current) placeTile(refs.tile.current, tileRegion.current, latest.current);
    updating.current = true;
    try {
      controller.current!.update({ handle, pageIndex, rotationDeg, width, height, pageKey, ratio: pixelRatio() });
    } finally {
      updating.current = false;
    }
  }, [handle, pageIndex, rotationDeg, width, height, pageKey, refs.tile]);
  useEffect(() => {
    controller.current!.scrolled();
  }, [scrollTop, scrollLeft]);
  useEffect(() => () => controller.current!.dispose(), []);
  return state;
}

// The tile is placed by its own region over the unturned box, in CSS pixels.
function placeTile(canvas: HTMLCanvasElement, region: Region, options: UsePagePictureOptions): void {
  const boxWidth = turnedSize(options, options.rotationDeg).width;
  const k = boxWidth / region.sheetWidth;
  const style = canvas.style;
  style.left = `${region.x * k}px`;
  style.top = `${region.y * k}px`;
  style.width = `${region.width * k}px`;
  style.height = `${region.height * k}px`;
}
