// What every part of a tab's controller shares: the store (changed only by
// dispatching its named actions), the current services, the serial queue of
// live operations and small helpers.
import { engineErrorLine, PdfEngineError } from "../engine/errors";
import { translator, type Translate } from "../i18n";
import { createStore, type Store } from "../shared/store";
import { settle } from "./invariants";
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
    errorLine: (error) => engineErrorLine(error, deps().engine?.limits, ctx.t),
    errorMessage: (error) => ctx.t(PdfEngineError.fromWire(error).message),
  };
  return ctx;
}
