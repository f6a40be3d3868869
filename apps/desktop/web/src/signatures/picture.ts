// Pictures that become stamps: picture files decoded and scaled down before
// they cross to the backend, and typed text drawn into a picture.
import type { Rgb } from "../engine/editPlan";
import { decodePictureFile } from "../shared/pictureDecoding";

export type StampPicture = { width: number; height: number; rgba: Uint8Array };

/** Pictures from files are sent at most this many pixels on their longer side. */
const PICTURE_LIMIT = 2000;

/** Typed text is drawn at this many pixels per point. */
const TEXT_PIXELS_PER_POINT = 4;
const FONT_LIST = '-apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif';

/** The size a picture is sent at: never larger than PICTURE_LIMIT on its longer side. */
export function scaledSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, PICTURE_LIMIT / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

function context2d(canvas: HTMLCanvasElement): CanvasRenderingContext2D | null {
  try {
    return canvas.getContext("2d");
  } catch {
    return null;
  }
}

/** Decodes a picture file and scales it down to what a stamp needs. */
export async function decodePicture(blob: Blob): Promise<StampPicture> {
  const { width, height, data } = await decodePictureFile(
    blob,
    "не удалось получить контекст для декодирования",
    scaledSize,
  );
  return { width, height, rgba: new Uint8Array(data.buffer, data.byteOffset, data.byteLength) };
}

/** The lines of typed text; "\r\n" and a lone "\r" break lines like "\n". */
export const textLines = (text: string): string[] => text.replace(/\r\n?/g, "\n").split("\n");

/** Where typed text of `sizePt` goes: pixel size, margin, line step, first baseline. */
export function textLayout(sizePt: number) {
  const pixels = sizePt * TEXT_PIXELS_PER_POINT;
  const pad = Math.ceil(pixels * 0.15);
  return {
    pixels,
    pad,
    step: Math.round(pixels * 1.3),
    baseline: Math.round(pixels * 0.8),
    font: `${pixels}px ${FONT_LIST}`,
  };
}

/** Draws typed text in the colour on a transparent picture. */
export function renderTextImage(text: string, sizePt: number, color: Rgb): StampPicture {
  const lines = textLines(text);
  const layout = textLayout(sizePt);
  const canvas = document.createElement("canvas");
  let context = context2d(canvas);
  if (!context) throw new Error("не удалось получить контекст для текста");
  context.font = layout.font;
  const widest = Math.max(0, ...lines.map((line) => context!.measureText(line).width));
  canvas.width = Math.max(1, Math.ceil(widest)) + 2 * layout.pad;
  canvas.height = layout.step * lines.length + 2 * layout.pad;
  // Resizing the canvas resets its drawing state.
  context = context2d(canvas);
  if (!context) throw new Error("не удалось получить контекст для текста");
  context.font = layout.font;
  context.textBaseline = "alphabetic";
  context.fillStyle = `rgb(${color[0]}, ${color[1]}, ${color[2]})`;
  lines.forEach((line, i) => context!.fillText(line, layout.pad, layout.pad + i * layout.step + layout.baseline));
  const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
  return {
    width: canvas.width,
    height: canvas.height,
    rgba: new Uint8Array(data.buffer, data.byteOffset, data.byteLength),
  };
}
