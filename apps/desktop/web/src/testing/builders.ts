// Small builders of backend answers for tests.
import type { DocumentInfo, DocumentSummary, PageSummary } from "../engine/wire";

/** A page size in points [width, height] or [width, height, rotationDeg]. */
export type PageSize = [number, number] | [number, number, number];

/** A document summary; a number gives that many A4 pages. */
export function documentSummary(pages: number | PageSize[] = 1, label = "Документ.pdf"): DocumentSummary {
  const sizes: PageSize[] = typeof pages === "number" ? Array.from({ length: pages }, () => [595, 842]) : pages;
  const summaries: PageSummary[] = sizes.map(([widthPt, heightPt, rotationDeg = 0], index) => ({
    index,
    widthPt,
    heightPt,
    rotationDeg,
  }));
  return { label, byteLen: 1024, pageCount: summaries.length, pages: summaries, hasForm: false };
}

/** The answer of an open command. */
export function documentInfo(docId: number, pages: number | PageSize[] = 1, label?: string): DocumentInfo {
  return { docId, info: documentSummary(pages, label) };
}

/**
 * A raw render answer: width and height as little-endian u32, then the
 * pixels; `pixel` gives each pixel's [r, g, b, a] (opaque white by default).
 */
export function renderAnswer(
  width: number,
  height: number,
  pixel?: (x: number, y: number) => [number, number, number, number],
): ArrayBuffer {
  const buffer = new ArrayBuffer(8 + width * height * 4);
  const header = new DataView(buffer);
  header.setUint32(0, width, true);
  header.setUint32(4, height, true);
  const pixels = new Uint8Array(buffer, 8);
  if (!pixel) {
    pixels.fill(255);
    return buffer;
  }
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) pixels.set(pixel(x, y), (y * width + x) * 4);
  }
  return buffer;
}
