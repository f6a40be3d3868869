// A large answer drawn into a hidden canvas a band of rows per task, so the
// frame a sharp tile arrives in does not also wait for all of its pixels to
// be converted: the web engine converts the pixels a put covers on the page's
// own thread, and a tile the size of the view took several frames' time in
// one. Between two bands a frame that is due is drawn; none is waited for.
import type { RenderedPage } from "../engine/render";
import { context2d, imageDataOf } from "./raster";

/** Pixels converted per task. */
export const BAND_PIXELS = 300_000;

export type Steps = (step: () => void) => void;

// A message comes back as a task of its own, after a frame that is due,
// without the delay timers get when they are set one from another.
const nextTask: Steps = (step) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    step();
  };
  channel.port2.postMessage(null);
};

/**
 * Draws `page` into `canvas` (sized to it) in bands of rows, one per task;
 * resolves true once every row is drawn, false when `live` turned false or
 * nothing could be drawn. A page of at most BAND_PIXELS goes in one put,
 * before this answers.
 */
export function drawInBands(
  canvas: HTMLCanvasElement,
  page: RenderedPage,
  live: () => boolean,
  steps: Steps = nextTask,
): Promise<boolean> {
  const data = imageDataOf(page);
  if (!data) return Promise.resolve(false);
  if (canvas.width !== page.width) canvas.width = page.width;
  if (canvas.height !== page.height) canvas.height = page.height;
  const context = context2d(canvas);
  if (!context) return Promise.resolve(false);
  const rows = Math.max(1, Math.floor(BAND_PIXELS / page.width));
  return new Promise((resolve) => {
    let y = 0;
    const band = () => {
      if (!live()) return resolve(false);
      const height = Math.min(rows, page.height - y);
      context.putImageData(data, 0, 0, 0, y, page.width, height);
      y += height;
      if (y >= page.height) resolve(true);
      else steps(band);
    };
    band();
  });
}
