// Edit mode's operations on a tab: the page-object lists and the groups
// built from them (editPages), selecting an object, live edits of a group
// and of a text line, and the placing of text and pictures.
import type { Ctx } from "../context";
import type { HistoryOps } from "../historyOps";
import { editPages } from "./editPages";
import { objectEditOps } from "./objectEdits";
import { objectSelectionOps } from "./objectSelection";
import { placingOps } from "./placing";
import { textEditOps } from "./textEdits";

export type EditModeOps = ReturnType<typeof editModeOps>;

export function editModeOps(ctx: Ctx, history: HistoryOps) {
  const pages = editPages(ctx);
  return {
    groupsAt: pages.groupsAt,
    groupAt: pages.groupAt,
    ...objectSelectionOps(ctx, pages),
    ...objectEditOps(ctx, pages, history),
    ...textEditOps(ctx, pages, history),
    ...placingOps(ctx, pages, history),
  };
}
