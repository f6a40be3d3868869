// Undo, redo, live edits recorded and "Вернуть как было" as pure actions
// `(state, payload) -> state`. The history operations dispatch them and send
// the object operations a step needs to the document.
import { joined, message, type Message } from "../i18n";
import { EMPTY_HISTORY, pushEntry, type HistoryEntry, type LiveEditEntry, type Step } from "./history";
import { restoreLists, type WorkspaceState } from "./state";

/** An undo or redo step moved an entry: the lists it holds are put back, and the status names it. */
export function historyStepped(
  state: WorkspaceState,
  { step, status }: { step: Pick<Step, "history" | "restore">; status: Message },
): WorkspaceState {
  const moved = { ...state, history: step.history };
  return { ...(step.restore ? restoreLists(moved, step.restore) : moved), status };
}

/**
 * The document refused the operations of an undo or redo step: the entry
 * goes back where the step took it from, so both lists are as they were
 * and the step can be tried again. The error line says why; the status
 * line gets back the message it had before the step named it.
 */
export function historyStepRefused(
  state: WorkspaceState,
  { entry, undo, status, error }: { entry: HistoryEntry; undo: boolean; status: Message; error: Message },
): WorkspaceState {
  const { history, redoList } = state.history;
  const from = undo ? redoList : history;
  if (!from.includes(entry)) return state;
  const left = from.filter((e) => e !== entry);
  const next = undo
    ? { ...state.history, history: [...history, entry], redoList: left }
    : { ...state.history, history: left, redoList: [entry, ...redoList] };
  return { ...state, history: next, status, error };
}

/** A live edit the document took joins the history (the redo list empties). */
export const liveEditRecorded = (state: WorkspaceState, entry: LiveEditEntry): WorkspaceState => ({
  ...state,
  history: pushEntry(state.history, entry),
});

/**
 * "Вернуть как было" finished: the opening lists are back and the history
 * starts afresh. What could not be taken back (live edits older than the
 * history, placed text and pictures, operations the document refused) is
 * named in the status and leaves the tab with unsaved changes.
 */
export function revertedToOpened(state: WorkspaceState, { failed }: { failed: boolean }): WorkspaceState {
  const restored = state.openingSnapshot ? restoreLists(state, state.openingSnapshot) : state;
  const { lostLiveEdits } = state.history;
  const left: Message[] = [];
  if (lostLiveEdits > 0)
    left.push(message("правки содержимого старше истории отмен ({n}) остались в документе", { n: lostLiveEdits }));
  if (state.placedLive > 0) left.push("вставленные надписи и картинки остались в документе");
  if (failed) left.push("часть правок отменить не удалось");
  return {
    ...restored,
    history: { ...EMPTY_HISTORY, lostLiveEdits },
    dirty: left.length > 0,
    status:
      left.length === 0
        ? "Вернулось как при открытии"
        : message("Вернулось как при открытии, но не всё: {left}", { left: joined(left, "; ") }),
  };
}
