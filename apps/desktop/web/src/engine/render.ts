// Page pictures: what size to ask the backend for, and the raw answer read in
// place (width and height as little-endian u32, then RGBA pixels).
import { giveBackAnswerBuffer } from "../bridge";
import { PdfEngineError } from "./errors";
import type { PageSummary } from "./wire";

/** What to render: a whole page by pixel width, height or resolution, or a rectangle of a page image. */
export type SizeRequest =
  | { kind: "width"; width: number }
  | { kind: "height"; height: number }
  | { kind: "dpi"; dpi: number }
  /** A rectangle, in pixels, of the page rendered `fullWidth` pixels wide; (x, y) its top-left corner. */
  | { kind: "region"; fullWidth: number; x: number; y: number; width: number; height: number };

export type RegionRequest = Extract<SizeRequest, { kind: "region" }>;
export type WholePageRequest = Exclude<SizeRequest, RegionRequest>;

/** RGBA pixels, rows top to bottom, 4 bytes a pixel, no padding; `rgba` is a view over the answer. */
export type RenderedPage = { width: number; height: number; rgba: Uint8Array<ArrayBuffer> };

const HEADER_BYTES = 8;

/** To the nearest whole number, a half upward (2.5 -> 3, -2.5 -> -2). */
export function roundHalfUp(value: number): number {
  return Math.round(value);
}

/** The pixel width a whole-page request asks `render_page` for. */
export function renderWidthFor(page: Pick<PageSummary, "widthPt" | "heightPt">, size: WholePageRequest): number {
  switch (size.kind) {
    case "width":
      return Math.max(1, roundHalfUp(size.width));
    case "height":
      return Math.max(1, roundHalfUp((size.height * page.widthPt) / Math.max(page.heightPt, 1)));
    case "dpi":
      return Math.max(1, roundHalfUp((page.widthPt * size.dpi) / 72));
  }
}

/** The whole-pixel rectangle `render_region` is asked for. */
export function regionArgs(size: RegionRequest) {
  return {
    fullWidth: Math.max(1, roundHalfUp(size.fullWidth)),
    x: roundHalfUp(size.x),
    y: roundHalfUp(size.y),
    width: Math.max(1, roundHalfUp(size.width)),
    height: Math.max(1, roundHalfUp(size.height)),
  };
}

/** Reads a render answer without copying its pixels; a truncated answer is an engine error. */
export function readRenderAnswer(answer: unknown): RenderedPage {
  if (!isArrayBuffer(answer) || answer.byteLength < HEADER_BYTES) {
    throw new PdfEngineError("pdfium", "Ответ отрисовки повреждён: нет заголовка с размером картинки");
  }
  const header = new DataView(answer, 0, HEADER_BYTES);
  const width = header.getUint32(0, true);
  const height = header.getUint32(4, true);
  const expected = HEADER_BYTES + width * height * 4;
  if (answer.byteLength !== expected) {
    throw new PdfEngineError(
      "pdfium",
      `Ответ отрисовки повреждён: ${answer.byteLength} байт вместо ${expected} для картинки ${width}×${height}`,
    );
  }
  return { width, height, rgba: new Uint8Array(answer, HEADER_BYTES) };
}

/**
 * Gives the answer's buffer back for a later answer of the same size. Only
 * the answer's last holder may, once nothing reads its pixels any more: the
 * next answer is written over them.
 */
export function giveBackRendered(page: RenderedPage): void {
  giveBackAnswerBuffer(page.rgba.buffer);
}

// Compared by tag: a buffer made in another realm is an ArrayBuffer too.
function isArrayBuffer(value: unknown): value is ArrayBuffer {
  return Object.prototype.toString.call(value) === "[object ArrayBuffer]";
}
