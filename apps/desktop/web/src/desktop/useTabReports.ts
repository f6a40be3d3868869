// What each tab's workspace reports: its title (the active tab's goes on to
// the window), whether it holds unsaved work (the window hears whether any
// tab does) and its save function, kept for the close questions.
import { useCallback, useEffect, useMemo, useRef } from "react";
import type { Message } from "../i18n";
import type { TabList } from "./useTabList";

export type TabCallbacks = {
  onTitleChange(title: string): void;
  onDirtyChange(dirty: boolean): void;
  onSaveChange(save: () => Promise<boolean>): void;
  onDroppedHandled(unopened?: readonly Message[]): void;
};

export type TabReports = {
  /** The callbacks handed to one tab's workspace: the same object for the life of the tab. */
  callbacksOf(id: number): TabCallbacks;
  /** Tabs with unsaved work, in the order they first reported it. */
  dirty(): readonly number[];
  isDirty(id: number): boolean;
  /** The tab's save; false when it has none or nothing was saved. */
  save(id: number): Promise<boolean>;
  /** Drops what a closed tab reported. */
  forget(id: number): void;
};

export function useTabReports(
  list: Pick<TabList, "state" | "latest" | "setTitle" | "remove">,
  onTitleChange: (title: string) => void,
  onDirtyChange: (dirty: boolean) => void,
  onUnopened?: (lines: readonly Message[]) => void,
): TabReports {
  const { state, latest, setTitle, remove } = list;
  const dirtyOrder = useRef<number[]>([]);
  const saves = useRef(new Map<number, () => Promise<boolean>>());
  const callbacks = useRef(new Map<number, TabCallbacks>());
  const forwarded = useRef<string | null>(null);
  const anyDirty = useRef(false);
  const outer = useRef({ onTitleChange, onDirtyChange, onUnopened });
  outer.current = { onTitleChange, onDirtyChange, onUnopened };

  const reportDirty = useCallback(() => {
    const now = dirtyOrder.current.length > 0;
    if (now !== anyDirty.current) {
      anyDirty.current = now;
      outer.current.onDirtyChange(now);
    }
  }, []);

  const forwardTitle = useCallback((title: string) => {
    if (title === forwarded.current) return;
    forwarded.current = title;
    outer.current.onTitleChange(title);
  }, []);

  // The active tab's stored title goes to the window whenever the active tab changes.
  useEffect(() => {
    const tab = state.tabs.find((entry) => entry.id === state.active);
    if (tab && tab.title !== "") forwardTitle(tab.title);
  }, [state.active, state.tabs, forwardTitle]);

  return useMemo<TabReports>(
    () => ({
      callbacksOf(id) {
        let made = callbacks.current.get(id);
        if (!made) {
          made = {
            onTitleChange(title) {
              setTitle(id, title);
              if (latest().active === id) forwardTitle(title);
            },
            onDirtyChange(dirty) {
              const known = dirtyOrder.current.includes(id);
              if (dirty && !known) dirtyOrder.current = [...dirtyOrder.current, id];
              if (!dirty && known) dirtyOrder.current = dirtyOrder.current.filter((entry) => entry !== id);
              reportDirty();
            },
            onSaveChange(save) {
              saves.current.set(id, save);
            },
            onDroppedHandled(unopened) {
              // The tab opened the files it was made for; it keeps them as its record.
              if (!unopened) return;
              // None of them opened: the tab would show nothing, so it goes, and the window says why.
              remove(id);
              saves.current.delete(id);
              callbacks.current.delete(id);
              if (unopened.length > 0) outer.current.onUnopened?.(unopened);
            },
          };
          callbacks.current.set(id, made);
        }
        return made;
      },
      dirty: () => dirtyOrder.current,
      isDirty: (id) => dirtyOrder.current.includes(id),
      async save(id) {
        const save = saves.current.get(id);
        return save ? save() : false;
      },
      forget(id) {
        dirtyOrder.current = dirtyOrder.current.filter((entry) => entry !== id);
        saves.current.delete(id);
        callbacks.current.delete(id);
        reportDirty();
      },
    }),
    [latest, setTitle, remove, forwardTitle, reportDirty],
  );
}
