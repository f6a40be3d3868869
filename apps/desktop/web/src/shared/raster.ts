// Page pictures on canvases. A render answer is drawn straight from the
// answer's buffer (no copy), and a picture that is kept (caches) keeps the
// answer's pixels as they came, released with `close`.
import { giveBackRendered, type RenderedPage } from "../engine/render";
import { probe } from "./probe";

/** A kept picture; `close` releases its pixels, after which it is never drawn. */
export interface Picture {
  readonly width: number;
  readonly height: number;
  readonly closed: boolean;
  close(): void;
  /** Puts the picture's pixels into the canvas at its own size, its top left at (x, y) of the canvas pixels. */
  drawInto(context: CanvasRenderingContext2D, x: number, y: number): void;
}

/** Turns render answers into kept pictures; tests hand in their own. */
export type PictureMaker = (page: RenderedPage) => Promise<Picture>;

const MAX_RATIO = 4;

/** Device pixels per CSS pixel of the screen (1 when unknown), at most 4. */
export function pixelRatio(): number {
  const ratio = typeof window === "undefined" ? 1 : window.devicePixelRatio;
  return Number.isFinite(ratio) && ratio > 0 ? Math.min(ratio, MAX_RATIO) : 1;
}

/** The pixels of an answer as ImageData over the same buffer, or null without ImageData. */
export function imageDataOf(page: RenderedPage): ImageData | null {
  if (typeof ImageData === "undefined" || page.width === 0 || page.height === 0) return null;
  const pixels = new Uint8ClampedArray(page.rgba.buffer, page.rgba.byteOffset, page.width * page.height * 4);
  return new ImageData(pixels, page.width, page.height);
}

// Page pictures go on canvases the web engine keeps in memory and paints with
// the content around them. An accelerated canvas becomes a compositing layer
// of its own, and so does everything laid over it (the text layer, marks):
// the compositor then blends several page-sized layers on every scrolled
// frame, which made each frame of scrolling half again as costly.
export function context2d(canvas: HTMLCanvasElement): CanvasRenderingContext2D | null {
  try {
    return canvas.getContext("2d", { willReadFrequently: true });
  } catch {
    return null;
  }
}

/** Draws an answer into the canvas, whose pixel size becomes the answer's; false when nothing could be drawn. */
export function drawRendered(canvas: HTMLCanvasElement, page: RenderedPage): boolean {
  const data = imageDataOf(page);
  if (!data) return false;
  if (canvas.width !== page.width) canvas.width = page.width;
  if (canvas.height !== page.height) canvas.height = page.height;
  const context = context2d(canvas);
  if (!context) return false;
  probe("picture put", () => context.putImageData(data, 0, 0), page.width * page.height);
  return true;
}

/** Draws a kept picture into the canvas at the picture's own size; false when nothing could be drawn. */
export function drawPicture(canvas: HTMLCanvasElement, picture: Picture): boolean {
  if (picture.closed) return false;
  if (canvas.width !== picture.width) canvas.width = picture.width;
  if (canvas.height !== picture.height) canvas.height = picture.height;
  const context = context2d(canvas);
  if (!context) return false;
  // The picture covers the canvas: its pixels replace whatever was there.
  probe("picture put", () => picture.drawInto(context, 0, 0), picture.width * picture.height);
  return true;
}

/**
 * The pixels themselves, drawn by putImageData. Not a browser bitmap: WebKit
 * makes one from pixels synchronously (a page-sized one took hundreds of
 * milliseconds, in the frame the page arrived in), keeps it where the page's
 * software canvases cannot read it cheaply (its first drawing into each
 * canvas cost milliseconds), and putting the pixels costs one copy.
 */
class PixelPicture implements Picture {
  #page: RenderedPage | null;
  #pixels: Uint8ClampedArray<ArrayBuffer> | null;
  readonly #givesBack: boolean;
  readonly width: number;
  readonly height: number;

  /** A view over the answer's own buffer, which is not used again; given back on `close` when `givesBack`. */
  constructor(page: RenderedPage, givesBack: boolean) {
    this.width = page.width;
    this.height = page.height;
    this.#page = page;
    this.#givesBack = givesBack;
    this.#pixels = new Uint8ClampedArray(page.rgba.buffer, page.rgba.byteOffset, page.width * page.height * 4);
  }

  get closed() {
    return this.#pixels === null;
  }

  close() {
    const page = this.#page;
    this.#page = null;
    this.#pixels = null;
    if (page && this.#givesBack) giveBackRendered(page);
  }

  drawInto(context: CanvasRenderingContext2D, x: number, y: number) {
    if (this.#pixels && typeof ImageData !== "undefined") {
      context.putImageData(new ImageData(this.#pixels, this.width, this.height), x, y);
    }
  }
}

/** The pixels of an answer kept as they came (the answer's buffer is not copied). */
export const keepPixels: PictureMaker = (page) => Promise.resolve(new PixelPicture(page, false));

/**
 * As keepPixels, and the answer's buffer is given back for a later answer
 * when the picture is closed: only for an answer whose every other reader is
 * done with it when it is kept (drawn at once, not a band at a time).
 */
export const keepAnswerPixels: PictureMaker = (page) => Promise.resolve(new PixelPicture(page, true));
