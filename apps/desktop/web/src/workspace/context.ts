// What every part of a tab's controller shares: the store, the current
// services, the serial queue of live operations and small helpers.
import { engineErrorLine, PdfEngineError } from "../engine/errors";
import { translator, type Translate } from "../i18n";
import { createStore, type Store } from "../shared/store";
import { settle } from "./invariants";
import type { KeySource } from "./planLists";
import type { WorkspaceDeps } from "./ports";
import { initialWorkspaceState, type Mode, type WorkspaceState } from "./state";

export type Ctx = {
  store: Store<WorkspaceState>;
  deps(): WorkspaceDeps;
  /** The translator of the tab's language. */
  t: Translate;
  now(): number;
  /**
   * Runs live operations of the tab strictly one after another: the
   * operations of one edit, an undo, a redo or a revert never interleave
   * with those of another.
   */
  serial<T>(task: () => Promise<T>): Promise<T>;
  get(): WorkspaceState;
  set(change: (state: WorkspaceState) => WorkspaceState): void;
  /** Runs `use` with the tab's page-key counter and stores the counter after. */
  withKeys<R>(body: (keys: KeySource) => R): R;
  /** The line shown for a failure: title, and ". " and the hint when there is one. */
  errorLine(error: unknown): string;
  /** The error's own message. */
  errorMessage(error: unknown): string;
};

export function createCtx(deps: () => WorkspaceDeps, startMode: Mode = "reader"): Ctx {
  const store = createStore(initialWorkspaceState(startMode), settle);
  let chain: Promise<unknown> = Promise.resolve();
  const ctx: Ctx = {
    store,
    deps,
    get t() {
      return deps().t ?? translator("ru");
    },
    now: () => (deps().now ?? (() => performance.now()))(),
    serial<T>(task: () => Promise<T>): Promise<T> {
      const run = chain.then(task, task);
      chain = run.catch(() => undefined);
      return run;
    },
    get: () => store.get(),
    set: (change) => store.update(change),
    withKeys(body) {
      const keys = { next: store.get().nextKey };
      const result = body(keys);
      store.update((state) => (state.nextKey === keys.next ? state : { ...state, nextKey: keys.next }));
      return result;
    },
    errorLine: (error) => engineErrorLine(error, deps().engine?.limits, ctx.t),
    errorMessage: (error) => ctx.t(PdfEngineError.fromWire(error).message),
  };
  return ctx;
}
