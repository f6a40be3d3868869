// The tab's undo and redo lists. A snapshot entry holds the four plan lists
// as they were before a change (the arrays themselves: lists are never
// changed in place, so snapshots share everything they did not change). A
// live edit entry holds the object operations sent to a source page and the
// ones that take them back. These functions only move entries; sending
// operations to the engine is the caller's work.
import type { LiveOp } from "../engine/wire";
import type { Message } from "../i18n";
import type { PlanLists, SourcePage } from "./model";

export const HISTORY_LIMIT = 100;
const DEFAULT_SNAPSHOT_LABEL = "Изменение";
export const DEFAULT_LIVE_LABEL = "Правка содержимого";

/** One operation on one page object. */
export type ObjectOpEntry = { index: number; op: LiveOp };

/** A label names the change in the status line and on the undo button; translated when shown. */
export type SnapshotEntry = { kind: "снимок"; snapshot: PlanLists; label: Message };
export type LiveEditEntry = {
  kind: "правка";
  /** The document page the edit was made on, wherever the plan puts it now. */
  page: SourcePage;
  ops: readonly ObjectOpEntry[];
  inverse: readonly ObjectOpEntry[];
  label: Message;
};
export type HistoryEntry = SnapshotEntry | LiveEditEntry;

export type History = {
  /** Oldest first, at most HISTORY_LIMIT entries. */
  readonly history: readonly HistoryEntry[];
  /** Next entry to redo first. */
  readonly redoList: readonly HistoryEntry[];
  /** Live edits pushed out past the limit since the last replacing open: no longer undoable. */
  readonly lostLiveEdits: number;
};

export const EMPTY_HISTORY: History = { history: [], redoList: [], lostLiveEdits: 0 };

/** Records a new entry: the oldest goes past the limit, the redo list empties. */
export function pushEntry(state: History, entry: HistoryEntry): History {
  const history = [...state.history, entry];
  let lost = state.lostLiveEdits;
  while (history.length > HISTORY_LIMIT) {
    const dropped = history.shift()!;
    if (dropped.kind === "правка") lost++;
  }
  return { history, redoList: [], lostLiveEdits: lost };
}

export function snapshotEntry(current: PlanLists, label?: Message): SnapshotEntry {
  return { kind: "снимок", snapshot: current, label: label ?? DEFAULT_SNAPSHOT_LABEL };
}

export type Step = {
  history: History;
  /** The entry moved. */
  entry: HistoryEntry;
  /** For a snapshot: the lists to put back. */
  restore?: PlanLists;
  /** For a live edit: the operations to send to `entry.page`. */
  send?: readonly ObjectOpEntry[];
};

/** Takes back the newest entry; null when there is none. */
export function undoStep(state: History, current: PlanLists): Step | null {
  const entry = state.history[state.history.length - 1];
  if (!entry) return null;
  const history = state.history.slice(0, -1);
  if (entry.kind === "снимок") {
    return {
      history: { ...state, history, redoList: [snapshotEntry(current, entry.label), ...state.redoList] },
      entry,
      restore: entry.snapshot,
    };
  }
  return { history: { ...state, history, redoList: [entry, ...state.redoList] }, entry, send: entry.inverse };
}

/** Does again the first entry of the redo list; null when there is none. */
export function redoStep(state: History, current: PlanLists): Step | null {
  const entry = state.redoList[0];
  if (!entry) return null;
  const redoList = state.redoList.slice(1);
  if (entry.kind === "снимок") {
    return {
      history: { ...state, history: [...state.history, snapshotEntry(current, entry.label)], redoList },
      entry,
      restore: entry.snapshot,
    };
  }
  return { history: { ...state, history: [...state.history, entry], redoList }, entry, send: entry.ops };
}

/** The live edits of the history, newest first: what a revert takes back. */
export function liveEditsNewestFirst(state: History): LiveEditEntry[] {
  const out: LiveEditEntry[] = [];
  for (let i = state.history.length - 1; i >= 0; i--) {
    const entry = state.history[i];
    if (entry.kind === "правка") out.push(entry);
  }
  return out;
}
