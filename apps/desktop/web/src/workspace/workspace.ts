// One tab's controller: its store and every operation on it. The pure
// actions live in state.ts and the model modules; the operations here add
// the engine calls, dialogs and messages around them.
import { createCtx, type TabWatcher } from "./context";
import { editModeOps } from "./editMode/editModeOps";
import { historyOps } from "./historyOps";
import { openingOps } from "./opening";
import { pagesModeOps } from "./pagesMode";
import type { WorkspaceDeps } from "./ports";
import { savingOps } from "./saving";
import { signatureOps } from "./signatureOps";
import { watchSideData } from "./sideData";
import { setModeAction, type Mode } from "./state";
import { storeViewSettings } from "./viewSettings";

export type Workspace = ReturnType<typeof createWorkspace>;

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
  const signatures = signatureOps(ctx, history);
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
    /** Signatures and typed-text stamps. */
    signatures,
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
