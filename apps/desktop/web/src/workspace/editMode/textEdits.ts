// Live edits of a text line: a new text in its own font, or the line typed
// again in another font (which the document then embeds).
import type { FontInput } from "../../engine/documentHandle";
import type { Ctx } from "../context";
import type { HistoryOps } from "../historyOps";
import { retypeChanges, textChanges } from "../liveEdits";
import { markSourceEdited, objectCreated } from "../objectActions";
import { setBusyLabel, setError, setStatus } from "../state";
import type { EditPages } from "./editPages";

export function textEditOps(ctx: Ctx, pages: EditPages, history: HistoryOps) {
  const { dispatch } = ctx.store;
  const { pageAt, boxesAt, onSelected } = pages;
  const record = history.recordChanges;

  const setSelectedText = (text: string) =>
    onSelected(async (p, g) => {
      const previous = boxesAt(p).get(g.members[0])?.text ?? "";
      const ok = await record(p, textChanges(g, text, previous));
      if (ok) dispatch(setStatus, "Текст заменён");
      return ok;
    });

  const retypeSelected = (text: string, font: FontInput) =>
    onSelected(async (p, g) => {
      const at = pageAt(p);
      if (!at?.handle) return false;
      const handle = at.handle;
      dispatch(setBusyLabel, "Набираю строку заново");
      try {
        const created = await ctx.serial(() => handle.retypeText(at.page.pageIndex, g.members[0], text, font));
        dispatch(markSourceEdited, at.page.source);
        const ok = await record(p, retypeChanges(g.members, created), "Строка набрана заново");
        if (ok) {
          const status = "Строка набрана заново выбранным шрифтом; он внедрён в документ";
          dispatch(objectCreated, { page: p, index: created, status });
        }
        return ok;
      } catch (thrown) {
        dispatch(setError, ctx.refusalLine(thrown));
        return false;
      } finally {
        dispatch(setBusyLabel, null);
      }
    });

  return { setSelectedText, retypeSelected };
}
