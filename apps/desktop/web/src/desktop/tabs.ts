// The tab strip's rules as pure functions: which tabs new files make, which
// empty tabs they replace, which tab is active after a close, a tab's name,
// and the close questions asked before a tab or the window goes away.

export type TabRecord = {
  id: number;
  /** PDF paths the tab opens when it is created, or null. */
  paths: string[] | null;
  /** The title its workspace last reported. */
  title: string;
  /** The paths open together, as one document in Pages mode. */
  склейка: boolean;
  /** The tab starts with a new blank document. */
  blank: boolean;
};

export type TabsState = {
  tabs: readonly TabRecord[];
  active: number;
  nextId: number;
};

const emptyTab = (id: number): TabRecord => ({ id, paths: null, title: "", склейка: false, blank: false });

export function initialTabs(): TabsState {
  return { tabs: [emptyTab(1)], active: 1, nextId: 2 };
}

/**
 * A tab's name from its title: the part before the last " — " (white space,
 * the dash, white space, with no dash after it), trimmed and without a
 * leading "• "; empty when the title has no such separator.
 */
export function tabName(title: string): string {
  const match = /^([\s\S]*?)\s+—\s+[^—]*$/.exec(title);
  if (!match) return "";
  return match[1].trim().replace(/^•\s*/, "").trim();
}

/** A tab that was made without files, not for a blank document, and shows no document. */
export function isEmptyTab(tab: TabRecord): boolean {
  return tab.paths === null && !tab.blank && tabName(tab.title) === "";
}

function withNewTabs(state: TabsState, made: TabRecord[], replaceEmpty: boolean): TabsState {
  if (made.length === 0) return state;
  const kept = replaceEmpty ? state.tabs.filter((tab) => !isEmptyTab(tab)) : state.tabs;
  return { tabs: [...kept, ...made], active: made[0].id, nextId: state.nextId + made.length };
}

/** Files from the desktop or a workspace: one tab for all of them together, else one tab per path; empty tabs give way. */
export function openFiles(state: TabsState, paths: readonly string[], together: boolean): TabsState {
  if (paths.length === 0) return state;
  const made = together
    ? [{ ...emptyTab(state.nextId), paths: [...paths], склейка: true }]
    : paths.map((path, i) => ({ ...emptyTab(state.nextId + i), paths: [path] }));
  return withNewTabs(state, made, true);
}

/** A new tab with a blank document; empty tabs give way. */
export function openBlank(state: TabsState): TabsState {
  return withNewTabs(state, [{ ...emptyTab(state.nextId), blank: true }], true);
}

/** The "+" button: a new empty tab, nothing replaced. */
export function addEmpty(state: TabsState): TabsState {
  return withNewTabs(state, [emptyTab(state.nextId)], false);
}

export function activate(state: TabsState, id: number): TabsState {
  return state.active === id || !state.tabs.some((tab) => tab.id === id) ? state : { ...state, active: id };
}

/** Stores a reported title; the same title changes nothing. */
export function setTitle(state: TabsState, id: number, title: string): TabsState {
  let changed = false;
  const tabs = state.tabs.map((tab) => {
    if (tab.id !== id || tab.title === title) return tab;
    changed = true;
    return { ...tab, title };
  });
  return changed ? { ...state, tabs } : state;
}

/**
 * Removes a tab. Without tabs left a new empty one is made; when the
 * closed tab was active, the tab now at its place becomes active, or the
 * last one when it was last.
 */
export function removeTab(state: TabsState, id: number): TabsState {
  const at = state.tabs.findIndex((tab) => tab.id === id);
  if (at < 0) return state;
  const tabs = state.tabs.filter((tab) => tab.id !== id);
  if (tabs.length === 0) return { tabs: [emptyTab(state.nextId)], active: state.nextId, nextId: state.nextId + 1 };
  const active = state.active === id ? tabs[Math.min(at, tabs.length - 1)].id : state.active;
  return { ...state, tabs, active };
}

export type CloseAnswer = "save" | "discard" | "cancel";

export type CloseQuestions = {
  /** Makes the tab active and asks about it. */
  ask(id: number): Promise<CloseAnswer>;
  /** The tab's save; false when nothing was saved (no save function, cancelled, failed). */
  save(id: number): Promise<boolean>;
};

/** Asks about one tab with unsaved work; true when it may close. */
export async function mayCloseTab(id: number, questions: CloseQuestions): Promise<boolean> {
  const answer = await questions.ask(id);
  if (answer === "cancel") return false;
  if (answer === "save") return questions.save(id);
  return true;
}

/**
 * The close guard: asks about every tab that held unsaved work when it
 * started, in the order they first reported it, skipping those saved since;
 * false as soon as one is cancelled or fails to save.
 */
export async function guardAll(
  ids: readonly number[],
  stillDirty: (id: number) => boolean,
  questions: CloseQuestions,
): Promise<boolean> {
  for (const id of ids) {
    if (!stillDirty(id)) continue;
    if (!(await mayCloseTab(id, questions))) return false;
  }
  return true;
}
