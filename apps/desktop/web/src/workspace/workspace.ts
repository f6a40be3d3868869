// One tab's controller: its store and every operation on it. The pure
// actions live in state.ts and the model modules; the operations here add
// the engine calls, dialogs and messages around them.
import { createCtx, type Ctx, type TabWatcher } from "./context";
import { editModeOps } from "./editMode/editModeOps";
import { historyOps, type HistoryOps } from "./historyOps";
import { openingOps } from "./opening";
import { pagesModeOps } from "./pagesMode";
import type { WorkspaceDeps } from "./ports";
import { savingOps } from "./saving";
import { watchSideData } from "./sideData";
import { setModeAction, type Mode } from "./state";
import { storeViewSettings } from "./viewSettings";

export type Workspace = ReturnType<typeof createWorkspace>;

/**
 * A feature's own operations on a tab (the signatures'), made from the
 * tab's shared parts. The feature asks the tab for them (`featureOps`), so
 * the model names no feature.
 */
export type FeatureOps<T> = (ctx: Ctx, history: HistoryOps) => T;

/**
 * Creates a tab. `deps` is read at each use, so the parent may hand in a
 * new engine, pickers or translator at any time (call `engineChanged` when
 * the engine changes). `watchers` are the features' own watchers (the
 * search runs), started and stopped with the tab. Call `dispose` when the
 * tab goes away.
 */
export function createWorkspace(
  deps: () => WorkspaceDeps,
  startMode: Mode = "reader",
  watchers: readonly TabWatcher[] = [],
) {
  const ctx = createCtx(deps, startMode);
  const history = historyOps(ctx);
  const opening = openingOps(ctx);
  const pages = pagesModeOps(ctx, history);
  const edit = editModeOps(ctx, history);
  const side = watchSideData(ctx);
  const saving = savingOps(ctx, side.formFields);
  const made = new Map<FeatureOps<unknown>, unknown>();
  const watching = watchers.map((watch) => watch(ctx));
  let unwatchSettings: (() => void) | null = null;
  const start = () => {
    side.start();
    for (const watcher of watching) watcher.start();
    unwatchSettings ??= storeViewSettings(ctx.store);
  };
  start();
  side.engineChanged(deps().engine);

  return {
    store: ctx.store,
    ...opening,
    ...history,
    ...pages,
    ...edit,
    ...saving,
    /** The operations `make` builds for this tab, made at the first call and the same ones after. */
    featureOps<T>(make: FeatureOps<T>): T {
      if (!made.has(make)) made.set(make, make(ctx, history));
      return made.get(make) as T;
    },
    setMode: (mode: Mode) => ctx.store.dispatch(setModeAction, mode),
    engineChanged: side.engineChanged,
    /** Watches the documents for side data again after a `dispose` (a remounted tab). */
    start,
    /** The tab goes away: its documents are closed and nothing more is fetched. */
    dispose() {
      side.stop();
      for (const watcher of watching) watcher.stop();
      unwatchSettings?.();
      unwatchSettings = null;
      opening.closeAll();
    },
  };
}
