// Pages mode: page operations on the selection or the current page, cut
// marks, page numbers, crop, the watermark, and form answers.
import type { Crop, Numbering } from "../engine/editPlan";
import { describeEngineError } from "../engine/errors";
import { message, type Message } from "../i18n";
import type { Ctx } from "./context";
import type { HistoryOps } from "./historyOps";
import type { PlacedStamp } from "./model";
import { deletePages, duplicatePages, keepPages, movePages, rotatePages } from "./pageOps";
import { watermarkBox, type WatermarkSettings } from "./pageSettings";
import { toggleCut as toggleCutIn, type PageTransform } from "./planLists";
import {
  addPicture,
  answerField as answered,
  openPageInReader,
  pagesTransformed,
  selectPages as selectedPages,
  setCrop as cropSet,
  setNumbering as numberingSet,
  setWatermark,
} from "./pageActions";
import { isSideways } from "../shared/geometry";
import { clearPageSelection, endBusy, setError, startBusy } from "./state";

export type PagesModeOps = ReturnType<typeof pagesModeOps>;

export function pagesModeOps(ctx: Ctx, history: HistoryOps) {
  const { get } = ctx;

  /** Commits `transform` of the planned pages; stamps, covers and cut marks follow their pages. */
  function applyPageOperation(transform: PageTransform, label?: Message): void {
    ctx.store.dispatch(pagesTransformed, { transform, label });
  }

  const selected = () => [...get().selection];
  const pageCount = () => get().lists.pages.length;

  function rotateSelection(degrees: number): void {
    const indices = selected();
    if (indices.length > 0) applyPageOperation((p) => rotatePages(p, indices, degrees));
  }

  /** "Удалить": only when some but not every page is selected. */
  function deleteSelection(): void {
    const indices = selected().filter((i) => i >= 0 && i < pageCount());
    if (indices.length === 0 || indices.length >= pageCount()) return;
    applyPageOperation((p) => deletePages(p, indices), message("Удалено страниц: {n}", { n: indices.length }));
    ctx.store.dispatch(clearPageSelection);
  }

  function keepSelection(): void {
    const indices = selected();
    if (indices.length === 0) return;
    applyPageOperation((p) => keepPages(p, indices), message("Оставлено страниц: {n}", { n: indices.length }));
    ctx.store.dispatch(clearPageSelection);
  }

  function duplicateSelection(): void {
    const indices = selected();
    if (indices.length === 0) return;
    applyPageOperation(
      (p) => duplicatePages(p, indices),
      message("Продублировано страниц: {n}", { n: indices.length }),
    );
  }

  /** The page grid's drop: the selection goes in front of the page that stood at `target`. */
  function reorder(target: number): void {
    const indices = selected();
    if (indices.length === 0) return;
    applyPageOperation((p) => movePages(p, indices, target));
    ctx.store.dispatch(clearPageSelection);
  }

  function toggleCut(position: number): void {
    const next = toggleCutIn(get().lists, position);
    if (next !== get().lists) history.commitSnapshot(next);
  }

  const selectPages = (selection: Iterable<number>) => ctx.store.dispatch(selectedPages, selection);

  /** The page grid opens a page: it becomes current, in reading mode. */
  const openPage = (position: number) => ctx.store.dispatch(openPageInReader, position);

  /** Outside Pages mode: turn the current page. */
  function rotateCurrent(degrees: number): void {
    const current = get().current;
    if (current < pageCount()) applyPageOperation((p) => rotatePages(p, [current], degrees));
  }

  /** Outside Pages mode: delete the current page, never the last one left. */
  function deleteCurrent(): void {
    const current = get().current;
    if (pageCount() <= 1 || current >= pageCount()) return;
    applyPageOperation((p) => deletePages(p, [current]), "Страница удалена");
  }

  function setNumbering(numbering: Numbering | null): void {
    const status = numbering ? "Листы пронумерованы" : "Нумерация убрана";
    ctx.store.dispatch(numberingSet, { numbering, status });
  }

  function setCrop(crop: Crop | null): void {
    const status = crop ? "Поля обрезаны" : "Обрезка убрана";
    ctx.store.dispatch(cropSet, { crop, status });
  }

  /** Stamps of every page but those showing `signature`. */
  const withoutPicture = (stamps: readonly PlacedStamp[], signature: number | undefined) =>
    signature === undefined ? stamps.slice() : stamps.filter((stamp) => stamp.signature !== signature);

  async function applyWatermark(settings: WatermarkSettings): Promise<void> {
    const engine = ctx.deps().engine;
    const draw = ctx.deps().renderTextImage;
    if (!engine || pageCount() === 0) return;
    ctx.store.dispatch(startBusy, null);
    try {
      if (!draw) throw new Error("не удалось получить контекст для текста");
      const picture = await engine.addSignature(draw(settings.text, 96, settings.color));
      ctx.store.dispatch(addPicture, { ...picture, hidden: true });
      const state = get();
      const stamps = withoutPicture(state.lists.stamps, state.watermark?.signature);
      for (const page of state.lists.pages) {
        const size = state.documents.get(page.source)?.pages[page.pageIndex];
        if (!size) continue;
        const turned = isSideways(page.rotationDeg);
        const shown = { width: turned ? size.heightPt : size.widthPt, height: turned ? size.widthPt : size.heightPt };
        const box = watermarkBox(settings, picture, shown);
        stamps.push({
          signature: picture.id,
          pageKey: page.key,
          x: box.x,
          y: box.y,
          width: box.width,
          rotationDeg: settings.angle,
          opacity: settings.opacity,
        });
      }
      history.commitSnapshot({ ...state.lists, stamps }, "Водяной знак поставлен");
      ctx.store.dispatch(setWatermark, { ...settings, signature: picture.id });
    } catch (thrown) {
      ctx.store.dispatch(setError, describeEngineError(thrown).title);
    } finally {
      ctx.store.dispatch(endBusy);
    }
  }

  function removeWatermark(): void {
    const { watermark, lists } = get();
    if (!watermark) return;
    history.commitSnapshot(
      { ...lists, stamps: withoutPicture(lists.stamps, watermark.signature) },
      "Водяной знак убран",
    );
    ctx.store.dispatch(setWatermark, null);
  }

  /** The form panel's answer: replaces any earlier answer of that field (of document `source`). */
  function answerField(name: string, value: string, source?: number): void {
    ctx.store.dispatch(answered, source === undefined ? { name, value } : { name, value, source });
  }

  return {
    applyPageOperation,
    rotateSelection,
    deleteSelection,
    keepSelection,
    duplicateSelection,
    reorder,
    toggleCut,
    selectPages,
    openPage,
    rotateCurrent,
    deleteCurrent,
    setNumbering,
    setCrop,
    applyWatermark,
    removeWatermark,
    answerField,
  };
}
