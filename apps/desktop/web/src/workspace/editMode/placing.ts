// Placing new text and pictures on the current page, each an undo step.
import type { Rgb } from "../../engine/editPlan";
import type { FontInput, ImageInput } from "../../engine/documentHandle";
import type { PageObjectInfo } from "../../engine/wire";
import type { Message } from "../../i18n";
import type { Rect } from "../../shared/geometry";
import type { Ctx } from "../context";
import type { HistoryOps } from "../historyOps";
import { hiddenChanges } from "../liveEdits";
import { markSourceEdited, objectCreated, objectPlaced, placedWithoutUndo } from "../objectActions";
import { setError, succeeded } from "../state";
import type { EditPages } from "./editPages";
import { newTextSpot } from "./textSpot";

export function placingOps(ctx: Ctx, pages: EditPages, history: HistoryOps) {
  const { get } = ctx;
  const { dispatch } = ctx.store;
  const { pageAt } = pages;

  /**
   * After text or a picture was placed: dirty, a fresh object list, a new
   * picture of the page, and an undo step that hides the new object (hidden
   * objects are left out of the saved file). Only when that step cannot be
   * recorded does the placed object count as one undo cannot take back.
   */
  async function afterPlacing(position: number, created: number, label: Message): Promise<readonly PageObjectInfo[]> {
    const at = pageAt(position)!;
    dispatch(markSourceEdited, at.page.source);
    const objects = await at.handle!.listObjects(at.page.pageIndex).catch(() => at.objects ?? []);
    dispatch(objectPlaced, { key: at.key, objects });
    const undoable = history.recordApplied(position, hiddenChanges([created], false), label);
    if (!undoable) dispatch(placedWithoutUndo);
    return objects;
  }

  /** The picture placer's result, centred on the current page. */
  async function placeImage(image: ImageInput, width: number, height: number): Promise<boolean> {
    const position = get().current;
    const at = pageAt(position);
    if (!at?.handle) return false;
    const handle = at.handle;
    try {
      const created = await ctx.serial(() =>
        handle.addImage(
          at.page.pageIndex,
          image,
          (at.size.width - width) / 2,
          (at.size.height - height) / 2,
          width,
          height,
        ),
      );
      await afterPlacing(position, created, "Картинка вставлена");
      dispatch(succeeded, "Картинка вставлена; перетаскивание двигает, привязки работают");
      return true;
    } catch (thrown) {
      dispatch(setError, ctx.errorLine(thrown));
      return false;
    }
  }

  /**
   * Real text on the current page, in the part of it in view (`shown`,
   * fractions of the page as shown; null when not known); the new object
   * becomes the selected one.
   */
  async function placeText(
    text: string,
    font: FontInput,
    sizePt: number,
    color: Rgb,
    shown: Rect | null = null,
  ): Promise<boolean> {
    const position = get().current;
    const at = pageAt(position);
    if (!at?.handle) return false;
    const handle = at.handle;
    const spot = newTextSpot(shown, get().lists.pages[position]?.rotationDeg ?? 0);
    try {
      const created = await ctx.serial(() =>
        handle.addText(at.page.pageIndex, text, font, sizePt, spot.x * at.size.width, spot.y * at.size.height, color),
      );
      await afterPlacing(position, created, "Надпись поставлена");
      const status = "Надпись поставлена; её можно двигать и править как обычный текст";
      dispatch(objectCreated, { page: position, index: created, status });
      return true;
    } catch (thrown) {
      dispatch(setError, ctx.errorLine(thrown));
      return false;
    }
  }

  return { placeImage, placeText };
}
