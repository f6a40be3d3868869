// The area snapshot: the rectangle a person drew on a page, cut from a
// rendering of that page turned as it is shown, goes to the clipboard as a
// PNG picture.
import type { RenderedPage } from "../engine";
import { fill } from "../i18n";
import { quarterTurns, turnedSize } from "../shared/geometry";
import { annotationsOn, drawingsOn, markupsOnPlan, pageSize, stampsOnPlan } from "../workspace/selectors";
import type { WorkspaceState } from "../workspace/state";
import { copyPng } from "./clipboard";

/** Fractions of the shown page measured from its top-left corner. */
export type SnapshotRect = { x: number; y: number; width: number; height: number };

const SNAPSHOT_MAX_WIDTH = 4000;

/** The render width for a page `widthPt` points wide: 200 pixels per inch, at most 4000. */
export const snapshotRenderWidth = (widthPt: number) =>
  Math.min(SNAPSHOT_MAX_WIDTH, Math.max(1, Math.round((widthPt * 200) / 72)));

/** The pixel box of a rectangle on a shown picture: rounded, at least one pixel each way. */
export function cutBox(rect: SnapshotRect, shownWidth: number, shownHeight: number) {
  return {
    left: Math.round(rect.x * shownWidth),
    top: Math.round(rect.y * shownHeight),
    width: Math.max(1, Math.round(rect.width * shownWidth)),
    height: Math.max(1, Math.round(rect.height * shownHeight)),
  };
}

/** Whether marks lie on the page (they are not in the snapshot). */
function pageHasMarks(state: WorkspaceState, position: number): boolean {
  return (
    stampsOnPlan(state).some((stamp) => stamp.page === position) ||
    markupsOnPlan(state).some((markup) => markup.page === position) ||
    annotationsOn(state, position).length > 0 ||
    drawingsOn(state, position).length > 0
  );
}

/** Draws RGBA pixels turned by quarter turns and cuts the box out; resolves to a PNG. */
async function cutPng(pixels: RenderedPage, turns: number, rect: SnapshotRect): Promise<Blob> {
  const source = document.createElement("canvas");
  source.width = pixels.width;
  source.height = pixels.height;
  const sourceContext = source.getContext("2d");
  if (!sourceContext) throw new Error("no 2D context");
  sourceContext.putImageData(
    new ImageData(
      new Uint8ClampedArray(pixels.rgba.buffer, pixels.rgba.byteOffset, pixels.rgba.length),
      pixels.width,
      pixels.height,
    ),
    0,
    0,
  );
  const shown = turnedSize(pixels, turns * 90);
  const box = cutBox(rect, shown.width, shown.height);
  const out = document.createElement("canvas");
  out.width = box.width;
  out.height = box.height;
  const context = out.getContext("2d");
  if (!context) throw new Error("no 2D context");
  // The shown picture's top-left corner sits at (-left, -top) of the cut-out.
  context.translate(-box.left + shown.width / 2, -box.top + shown.height / 2);
  context.rotate((turns * Math.PI) / 2);
  context.drawImage(source, -pixels.width / 2, -pixels.height / 2);
  return new Promise((done, fail) =>
    out.toBlob((blob) => (blob ? done(blob) : fail(new Error("no PNG"))), "image/png"),
  );
}

export type SnapshotOutcome = { status?: string; error?: string };

/**
 * Takes the snapshot. The clipboard is asked at once with the picture still
 * being made, so the person's gesture counts.
 */
export async function takeSnapshot(
  state: WorkspaceState,
  position: number,
  rect: SnapshotRect,
): Promise<SnapshotOutcome> {
  const page = state.lists.pages[position];
  const handle = page && state.handles.get(page.source);
  if (!page || !handle) return {};
  const { width: widthPt } = pageSize(state, position);
  const turns = quarterTurns(page.rotationDeg);
  const png = handle
    .renderPage(page.pageIndex, { kind: "width", width: snapshotRenderWidth(widthPt) })
    .then((pixels) => cutPng(pixels, turns, rect));
  png.catch(() => undefined);
  const copied = await copyPng(png);
  try {
    const blob = await png;
    if (copied) {
      return {
        status: pageHasMarks(state, position)
          ? "Снимок скопирован. Пометки в него не вошли: они ложатся на страницу при сохранении."
          : "Снимок скопирован",
      };
    }
    offerDownload(blob, fill("снимок-с{n}.png", { n: position + 1 }));
    return { status: "Буфер обмена недоступен — снимок сохранён файлом" };
  } catch {
    return { error: "Не удалось снять кусок страницы" };
  }
}

function offerDownload(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}
