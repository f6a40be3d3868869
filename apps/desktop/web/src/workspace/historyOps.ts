// Committing, undo, redo and "Вернуть как было", and recording live edits.
import { lowerCase, message, type Message } from "../i18n";
import type { Ctx } from "./context";
import { DEFAULT_LIVE_LABEL, liveEditsNewestFirst, redoStep, undoStep, type Step } from "./history";
import { historyStepRefused, historyStepped, liveEditRecorded, revertedToOpened } from "./historyActions";
import { inverseOf, opsOf, type Change } from "./liveEdits";
import { applyOps, sendOps } from "./liveQueue";
import type { PlanLists } from "./model";
import { sourceAt, type SourcePage } from "./model";
import { commitLists, restoreLists, setError } from "./state";

export type HistoryOps = ReturnType<typeof historyOps>;

export function historyOps(ctx: Ctx) {
  const { get } = ctx;
  const { dispatch } = ctx.store;

  function commitSnapshot(next: PlanLists, label?: Message): void {
    dispatch(commitLists, { next, label });
  }

  function restoreSnapshot(snapshot: PlanLists): void {
    dispatch(restoreLists, snapshot);
  }

  /** Moves one entry between the lists, then puts lists back or sends operations to the entry's page. */
  async function step(take: typeof undoStep, prefix: string): Promise<void> {
    const state = get();
    const moved: Step | null = take(state.history, state.lists);
    if (!moved) return;
    const status = message(prefix, { label: lowerCase(moved.entry.label) });
    dispatch(historyStepped, { step: moved, status });
    if (moved.send && moved.entry.kind === "правка") {
      const { page } = moved.entry;
      const ops = moved.send;
      const outcome = await ctx.serial(() => sendOps(ctx, page, ops));
      if (outcome?.error === undefined && outcome !== null) return;
      const error = outcome ? ctx.refusalLine(outcome.error) : state.error;
      dispatch(historyStepRefused, { entry: moved.entry, undo: take === undoStep, status: state.status, error });
    }
  }

  const undo = () => step(undoStep, "Отменено: {label}");
  const redo = () => step(redoStep, "Повторено: {label}");

  /**
   * Records and applies a live edit on the document page shown at plan
   * position `position`. The document takes the changes whole or not at
   * all; when they fail nothing is recorded. Resolves to whether it went
   * through.
   */
  function recordChanges(position: number, changes: readonly Change[], label?: Message): Promise<boolean> {
    const page = sourceAt(get().lists.pages, position);
    if (!page || changes.length === 0 || !get().handles.has(page.source)) return Promise.resolve(false);
    return ctx.serial(async () => {
      const outcome = await sendOps(ctx, page, opsOf(changes));
      if (!outcome) return false;
      if (outcome.error !== undefined) {
        dispatch(setError, ctx.refusalLine(outcome.error));
        return false;
      }
      pushLiveEntry(page, changes, label);
      return true;
    });
  }

  /**
   * Records a live edit the document already holds (an object just placed),
   * so that undo and redo act on it; nothing is sent now.
   */
  function recordApplied(position: number, changes: readonly Change[], label?: Message): boolean {
    const page = sourceAt(get().lists.pages, position);
    if (!page || changes.length === 0 || !get().handles.has(page.source)) return false;
    pushLiveEntry(page, changes, label);
    return true;
  }

  function pushLiveEntry(page: SourcePage, changes: readonly Change[], label?: Message): void {
    const entry = {
      kind: "правка" as const,
      page,
      ops: opsOf(changes),
      inverse: inverseOf(changes),
      label: label ?? DEFAULT_LIVE_LABEL,
    };
    dispatch(liveEditRecorded, entry);
  }

  /** Takes back every live edit still in the history, newest first, then puts the opening lists back. */
  function revertToOpened(): Promise<void> {
    if (!get().openingSnapshot) return Promise.resolve();
    return ctx.serial(async () => {
      let failed = false;
      for (const entry of liveEditsNewestFirst(get().history)) {
        if (!(await applyOps(ctx, entry.page, entry.inverse))) failed = true;
      }
      dispatch(revertedToOpened, { failed });
    });
  }

  return { commitSnapshot, restoreSnapshot, undo, redo, recordChanges, recordApplied, revertToOpened };
}
