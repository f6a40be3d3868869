// What every part of a tab's controller shares: the store (changed only by
// dispatching its named actions), the current services, the serial queue of
// live operations and small helpers.
import { engineErrorWords, PdfEngineError, type EngineLimits, type FileWork } from "../engine/errors";
import { backendMessage, message, sentence, translator, type Message, type Translate } from "../i18n";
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
  /** The line shown for a failure: title, and ". " and the hint when there is one; translated when shown. */
  errorLine(error: unknown): Message;
  /** The line shown for a failed save: a file that could not be written is said to be not saved. */
  saveErrorLine(error: unknown): Message;
  /** The error's own message, translated when shown. */
  errorMessage(error: unknown): Message;
  /** The line shown for a live edit the document refused: what was refused and why. */
  refusalLine(error: unknown): Message;
};

/**
 * Something a feature keeps doing for a tab while the tab lives (the search
 * runs): started with the tab, and stopped when it goes. The tab's composing
 * component hands them in, so the model names no feature.
 */
export type TabWatcher = (ctx: Ctx) => { start(): void; stop(): void };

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
    errorLine: (error) => errorLine(error, deps().engine?.limits),
    saveErrorLine: (error) => errorLine(error, deps().engine?.limits, "save"),
    errorMessage: (error) => PdfEngineError.fromWire(error).message,
    refusalLine: (error) => refusalLine(error, deps().engine?.limits),
  };
  return ctx;
}

/** A failure's line as a message: its Russian title and hint, each translated when shown. */
export function errorLine(error: unknown, limits?: EngineLimits, work: FileWork = "read"): Message {
  const { title, hint } = engineErrorWords(error, limits, work);
  // A failure with no words of its own (an empty hint) shows its title alone.
  const said = (text: string) => sentence(backendMessage(text));
  return hint ? message("{title}. {hint}", { title: said(title), hint: said(hint) }) : said(title);
}

// A refusal's reason travels as "unsupported", the message alone; an older
// backend sent it as "malformed" behind this prefix, which says nothing
// about a refused edit.
const MALFORMED_PREFIX = "файл повреждён или не является PDF: ";

/** The reason the document gave for refusing an edit, or "" when it gave none. */
function refusalReason(code: string, text: string): string {
  if (code === "unsupported") return text.trim();
  return code === "malformed" && text.startsWith(MALFORMED_PREFIX) ? text.slice(MALFORMED_PREFIX.length).trim() : "";
}

/**
 * A refused live edit: "Правка не применена: " and the document's reason,
 * translated when shown. A failure with no reason of its own (the engine, a
 * damaged page) gets its usual line.
 */
export function refusalLine(error: unknown, limits?: EngineLimits): Message {
  const { code, message: text } = PdfEngineError.fromWire(error);
  const reason = refusalReason(code, text);
  if (reason === "") return errorLine(error, limits);
  return message("Правка не применена: {reason}", { reason: backendMessage(reason) });
}
