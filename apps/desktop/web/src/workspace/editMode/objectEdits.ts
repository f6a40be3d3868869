// Live edits of an object group's place, size, paint and visibility, each
// recorded in the history as one step.
import type { Rgb } from "../../engine/editPlan";
import type { Ctx } from "../context";
import type { HistoryOps } from "../historyOps";
import { fillChanges, hiddenChanges, moveChanges, strokeChanges, transformChanges } from "../liveEdits";
import { setStatus } from "../state";
import type { EditPages } from "./editPages";

export function objectEditOps(ctx: Ctx, pages: EditPages, history: HistoryOps) {
  const { dispatch } = ctx.store;
  const { groupAt, boxesAt, onSelected } = pages;
  const record = history.recordChanges;

  function moveObject(position: number, index: number, dx: number, dy: number) {
    const group = groupAt(position, index);
    return group ? record(position, moveChanges(group, dx, dy)) : Promise.resolve(false);
  }

  function transformObject(position: number, index: number, x: number, y: number, width: number, height: number) {
    const group = groupAt(position, index);
    return group
      ? record(position, transformChanges(group, boxesAt(position), { x, y, width, height }))
      : Promise.resolve(false);
  }

  const moveSelectedTo = (x: number, y: number) => onSelected((p, g) => record(p, moveChanges(g, x - g.x, y - g.y)));
  const resizeSelected = (width: number, height: number) =>
    onSelected((p, g) => record(p, transformChanges(g, boxesAt(p), { x: g.x, y: g.y, width, height })));
  const setSelectedFill = (color: Rgb, alpha: number) => onSelected((p, g) => record(p, fillChanges(g, color, alpha)));
  const setSelectedStroke = (color: Rgb, alpha: number, width: number) =>
    onSelected((p, g) => record(p, strokeChanges(g, color, alpha, width)));

  const hideSelected = () =>
    onSelected(async (p, g) => {
      const ok = await record(p, hiddenChanges(g.members, true), "Элемент убран");
      if (ok) dispatch(setStatus, "Элемент убран; из файла он будет вырезан при сохранении");
      return ok;
    });
  const restoreSelected = () => onSelected((p, g) => record(p, hiddenChanges(g.members, false), "Элемент возвращён"));

  return {
    moveObject,
    transformObject,
    moveSelectedTo,
    resizeSelected,
    setSelectedFill,
    setSelectedStroke,
    hideSelected,
    restoreSelected,
  };
}
