// Committing, undo, redo and "Вернуть как было", and recording live edits.
import { fill } from "../i18n";
import type { Ctx } from "./context";
import {
  DEFAULT_LIVE_LABEL,
  EMPTY_HISTORY,
  liveEditsNewestFirst,
  pushEntry,
  redoStep,
  undoStep,
  type Step,
} from "./history";
import { inverseOf, opsOf, type Change } from "./liveEdits";
import { applyOps, sendOps } from "./liveQueue";
import type { PlanLists } from "./model";
import { sourceAt, type SourcePage } from "./model";
import { commitLists, restoreLists, setError, setStatus } from "./state";

export type HistoryOps = ReturnType<typeof historyOps>;

export function historyOps(ctx: Ctx) {
  const { get, set } = ctx;

  function commitSnapshot(next: PlanLists, label?: string): void {
    set((state) => commitLists(state, { next, label }));
  }

  function restoreSnapshot(snapshot: PlanLists): void {
    set((state) => restoreLists(state, snapshot));
  }

  /** Moves one entry between the lists, then puts lists back or sends operations to the entry's page. */
  async function step(take: typeof undoStep, prefix: string): Promise<void> {
    const state = get();
    const moved: Step | null = take(state.history, state.lists);
    if (!moved) return;
    set((s) => ({ ...s, history: moved.history }));
    if (moved.restore) restoreSnapshot(moved.restore);
    // Labels are kept as worded when the change was made; the two default ones are words of the dictionary.
    ctx.store.dispatch(setStatus, fill(prefix, { label: ctx.t(moved.entry.label).toLowerCase() }));
    if (moved.send && moved.entry.kind === "правка") {
      const { page } = moved.entry;
      const ops = moved.send;
      await ctx.serial(() => applyOps(ctx, page, ops));
    }
  }

  const undo = () => step(undoStep, ctx.t("Отменено: {label}"));
  const redo = () => step(redoStep, ctx.t("Повторено: {label}"));

  /**
   * Records and applies a live edit on the document page shown at plan
   * position `position`. The document takes the changes whole or not at
   * all; when they fail nothing is recorded. Resolves to whether it went
   * through.
   */
  function recordChanges(position: number, changes: readonly Change[], label?: string): Promise<boolean> {
    const page = sourceAt(get().lists.pages, position);
    if (!page || changes.length === 0 || !get().handles.has(page.source)) return Promise.resolve(false);
    return ctx.serial(async () => {
      const outcome = await sendOps(ctx, page, opsOf(changes));
      if (!outcome) return false;
      if (outcome.error !== undefined) {
        ctx.store.dispatch(setError, ctx.errorLine(outcome.error));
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
  function recordApplied(position: number, changes: readonly Change[], label?: string): boolean {
    const page = sourceAt(get().lists.pages, position);
    if (!page || changes.length === 0 || !get().handles.has(page.source)) return false;
    pushLiveEntry(page, changes, label);
    return true;
  }

  function pushLiveEntry(page: SourcePage, changes: readonly Change[], label?: string): void {
    const entry = {
      kind: "правка" as const,
      page,
      ops: opsOf(changes),
      inverse: inverseOf(changes),
      label: label ?? DEFAULT_LIVE_LABEL,
    };
    set((state) => ({ ...state, history: pushEntry(state.history, entry) }));
  }

  /** Takes back every live edit still in the history, newest first, then puts the opening lists back. */
  function revertToOpened(): Promise<void> {
    if (!get().openingSnapshot) return Promise.resolve();
    return ctx.serial(async () => {
      let failed = false;
      for (const entry of liveEditsNewestFirst(get().history)) {
        if (!(await applyOps(ctx, entry.page, entry.inverse))) failed = true;
      }
      const opening = get().openingSnapshot;
      if (opening) restoreSnapshot(opening);
      const { lostLiveEdits } = get().history;
      const { placedLive } = get();
      const left: string[] = [];
      if (lostLiveEdits > 0)
        left.push(
          fill(ctx.t("правки содержимого старше истории отмен ({n}) остались в документе"), { n: lostLiveEdits }),
        );
      if (placedLive > 0) left.push(ctx.t("вставленные надписи и картинки остались в документе"));
      if (failed) left.push(ctx.t("часть правок отменить не удалось"));
      set((state) => ({
        ...state,
        history: { ...EMPTY_HISTORY, lostLiveEdits },
        // What could not be taken back is still an unsaved change of the open document.
        dirty: left.length > 0,
        status:
          left.length === 0
            ? ctx.t("Вернулось как при открытии")
            : fill(ctx.t("Вернулось как при открытии, но не всё: {left}"), { left: left.join("; ") }),
      }));
    });
  }

  return { commitSnapshot, restoreSnapshot, undo, redo, recordChanges, recordApplied, revertToOpened };
}
