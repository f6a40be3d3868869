// The window's list of tabs: its state and the named actions on it. The
// rules themselves (which tabs new files make, which tab is active after a
// close) are the pure functions of tabs.ts.
import { useMemo, useRef, useState } from "react";
import { activate, addEmpty, initialTabs, openBlank, openFiles, removeTab, setTitle, type TabsState } from "./tabs";

export type TabListActions = {
  /** The latest state, for callbacks that outlive the render they were made in. */
  latest(): TabsState;
  activate(id: number): void;
  /** The "+" button: a new empty tab. */
  addEmpty(): void;
  openFiles(paths: readonly string[], together: boolean): void;
  openBlank(): void;
  remove(id: number): void;
  setTitle(id: number, title: string): void;
};

export type TabList = TabListActions & { state: TabsState };

/** The tabs and their actions; every action is the same function for the life of the component. */
export function useTabList(): TabList {
  const [state, setState] = useState<TabsState>(initialTabs);
  const latest = useRef(state);
  latest.current = state;
  const actions = useMemo<TabListActions>(
    () => ({
      latest: () => latest.current,
      activate: (id) => setState((current) => activate(current, id)),
      addEmpty: () => setState(addEmpty),
      openFiles: (paths, together) => setState((current) => openFiles(current, paths, together)),
      openBlank: () => setState(openBlank),
      remove: (id) => setState((current) => removeTab(current, id)),
      setTitle: (id, title) => setState((current) => setTitle(current, id, title)),
    }),
    [],
  );
  return { state, ...actions };
}
