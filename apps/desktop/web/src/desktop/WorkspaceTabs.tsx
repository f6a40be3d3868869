// The window's tabs: one Workspace per tab (the inactive ones stay mounted
// and hidden), the tab strip, new tabs from the desktop, and the questions
// about unsaved work before a tab or the whole window goes away.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type MouseEvent,
} from "react";
import { useT } from "../i18n";
import { nextFocus } from "../kit";
import { Workspace, type WorkspaceFrameProps } from "../tab/Workspace";
import { CloseGuard } from "./CloseGuard";
import {
  activate,
  addEmpty,
  guardAll,
  initialTabs,
  mayCloseTab,
  openBlank,
  openFiles,
  removeTab,
  setTitle,
  tabName,
  type CloseAnswer,
  type TabsState,
} from "./tabs";
import { useTabSelections } from "./tabSelection";

type PerTab =
  | "active"
  | "tabsSlot"
  | "droppedPaths"
  | "onDroppedHandled"
  | "startMode"
  | "startBlank"
  | "onTitleChange"
  | "onDirtyChange"
  | "onSaveChange"
  | "onOpenInNewTab"
  | "onNewBlankTab";

export type WorkspaceTabsProps = Omit<WorkspaceFrameProps, PerTab> & {
  /** PDF paths to open in new tabs, and whether together in one. */
  droppedPaths: string[] | null;
  droppedTogether: boolean;
  onDroppedHandled: () => void;
  /** The merge question and picture conversion for paths a tab wants opened in new tabs. */
  подготовить?: (paths: string[]) => Promise<{ пути: string[]; вместе: boolean } | null>;
  onTitleChange: (title: string) => void;
  onDirtyChange: (dirty: boolean) => void;
  onCloseGuardChange: (guard: () => Promise<boolean>) => void;
};

type Question = { id: number; resolve: (answer: CloseAnswer) => void };
type TabCallbacks = {
  onTitleChange(title: string): void;
  onDirtyChange(dirty: boolean): void;
  onSaveChange(save: () => Promise<boolean>): void;
  onDroppedHandled(): void;
};

export function WorkspaceTabs(props: WorkspaceTabsProps) {
  const {
    droppedPaths,
    droppedTogether,
    onDroppedHandled,
    подготовить,
    onTitleChange,
    onDirtyChange,
    onCloseGuardChange,
    ...shared
  } = props;
  const t = useT();
  const [state, setState] = useState<TabsState>(initialTabs);
  const [question, setQuestion] = useState<Question | null>(null);
  const stateRef = useRef(state);
  stateRef.current = state;
  const shell = useRef<HTMLDivElement>(null);
  const panelOf = useRef((id: number) => shell.current?.querySelector(`:scope > .tab-panel[data-tab="${id}"]`) ?? null);
  useTabSelections(state.active, panelOf);
  /** Tabs with unsaved work, in the order they first reported it. */
  const dirtyOrder = useRef<number[]>([]);
  const saves = useRef(new Map<number, () => Promise<boolean>>());
  const forwarded = useRef<string | null>(null);
  const anyDirty = useRef(false);
  const outer = useRef({ onTitleChange, onDirtyChange, onDroppedHandled, подготовить });
  outer.current = { onTitleChange, onDirtyChange, onDroppedHandled, подготовить };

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

  const callbacks = useRef(new Map<number, TabCallbacks>());
  const callbacksOf = (id: number): TabCallbacks => {
    let made = callbacks.current.get(id);
    if (!made) {
      made = {
        onTitleChange(title) {
          setState((current) => setTitle(current, id, title));
          if (stateRef.current.active === id) forwardTitle(title);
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
        onDroppedHandled() {
          // The tab opened the files it was made for; it keeps them as its record.
        },
      };
      callbacks.current.set(id, made);
    }
    return made;
  };

  const ask = useCallback(
    (id: number) =>
      new Promise<CloseAnswer>((resolve) => {
        setState((current) => activate(current, id));
        setQuestion({ id, resolve });
      }),
    [],
  );
  const questions = useMemo(
    () => ({
      ask,
      save: async (id: number) => {
        const save = saves.current.get(id);
        return save ? save() : false;
      },
    }),
    [ask],
  );

  const forget = useCallback(
    (id: number) => {
      setState((current) => removeTab(current, id));
      dirtyOrder.current = dirtyOrder.current.filter((entry) => entry !== id);
      saves.current.delete(id);
      callbacks.current.delete(id);
      reportDirty();
    },
    [reportDirty],
  );

  const closeTab = useCallback(
    async (id: number) => {
      if (dirtyOrder.current.includes(id) && !(await mayCloseTab(id, questions))) return;
      forget(id);
    },
    [questions, forget],
  );

  useEffect(() => {
    onCloseGuardChange(() => guardAll([...dirtyOrder.current], (id) => dirtyOrder.current.includes(id), questions));
  }, [onCloseGuardChange, questions]);

  // Files from the desktop become new tabs.
  useEffect(() => {
    if (!droppedPaths || droppedPaths.length === 0) return;
    setState((current) => openFiles(current, droppedPaths, droppedTogether));
    outer.current.onDroppedHandled();
  }, [droppedPaths, droppedTogether]);

  const onOpenInNewTab = useCallback((paths: string[]) => {
    if (paths.length === 0) return;
    const prepare = outer.current.подготовить;
    if (!prepare) {
      setState((current) => openFiles(current, paths, false));
      return;
    }
    prepare(paths).then(
      (prepared) => {
        if (prepared && prepared.пути.length > 0)
          setState((current) => openFiles(current, prepared.пути, prepared.вместе));
      },
      (error: unknown) => console.error("[Tavorin] файлы не открылись:", error),
    );
  }, []);
  const onNewBlankTab = useCallback(() => setState(openBlank), []);

  const answer = (value: CloseAnswer) => {
    if (!question) return;
    setQuestion(null);
    question.resolve(value);
  };

  // The tab strip from the keys: the active tab stands in the Tab order and
  // the arrows, Home and End switch tabs. The strip is drawn in the active
  // tab's panel, so the focus follows it into the panel shown next.
  const focusStrip = useRef(false);
  useLayoutEffect(() => {
    if (!focusStrip.current) return;
    focusStrip.current = false;
    shell.current
      ?.querySelector<HTMLElement>(`.tab-panel[data-tab="${state.active}"] [role=tab][aria-selected=true]`)
      ?.focus();
  }, [state.active]);
  const onStripKey = (event: KeyboardEvent) => {
    if (!(event.target as Element).matches("[role=tab]") || event.altKey || event.ctrlKey || event.metaKey) return;
    const ids = state.tabs.map((tab) => tab.id);
    const at = ids.indexOf(state.active);
    const to = stripTarget(event.key, at, ids.length);
    if (to === null) return;
    event.preventDefault();
    if (to === at) return;
    focusStrip.current = true;
    setState((s) => activate(s, ids[to]));
  };

  const nameOf = (title: string) => tabName(title) || t("Новая вкладка");
  const strip = (
    <div className="tabs-bar" role="tablist" onKeyDown={onStripKey}>
      {state.tabs.map((tab) => {
        const current = tab.id === state.active;
        return (
          <div
            key={tab.id}
            role="tab"
            aria-selected={current}
            tabIndex={current ? 0 : -1}
            className={current ? "tab current" : "tab"}
            title={tabName(tab.title) || undefined}
            onMouseDown={(event: MouseEvent) => {
              if (event.button === 1) {
                event.preventDefault();
                void closeTab(tab.id);
              } else if (event.button === 0) setState((s) => activate(s, tab.id));
            }}
            onAuxClick={(event) => event.button === 1 && event.preventDefault()}
          >
            <span className="tab-name">{nameOf(tab.title)}</span>
            <button
              type="button"
              className="tab-close"
              title={t("Закрыть вкладку")}
              aria-label={t("Закрыть вкладку")}
              onMouseDown={(event) => event.stopPropagation()}
              onClick={() => void closeTab(tab.id)}
            >
              ×
            </button>
          </div>
        );
      })}
      <button
        type="button"
        className="tab-add"
        title={t("Новая вкладка")}
        aria-label={t("Новая вкладка")}
        onClick={() => setState(addEmpty)}
      >
        +
      </button>
    </div>
  );

  const asked = question ? state.tabs.find((tab) => tab.id === question.id) : undefined;
  return (
    <div className="tabs-shell" ref={shell}>
      {state.tabs.map((tab) => {
        const current = tab.id === state.active;
        const own = callbacksOf(tab.id);
        return (
          <div key={tab.id} className="tab-panel" data-tab={tab.id} hidden={!current}>
            <Workspace
              {...shared}
              active={current}
              tabsSlot={current ? strip : null}
              droppedPaths={tab.paths}
              onDroppedHandled={own.onDroppedHandled}
              startMode={tab.склейка ? "composer" : undefined}
              startBlank={tab.blank}
              onTitleChange={own.onTitleChange}
              onDirtyChange={own.onDirtyChange}
              onSaveChange={own.onSaveChange}
              onOpenInNewTab={onOpenInNewTab}
              onNewBlankTab={onNewBlankTab}
            />
          </div>
        );
      })}
      {question && <CloseGuard name={asked ? tabName(asked.title) : ""} onAnswer={answer} />}
    </div>
  );
}

/** The tab an arrow, Home or End moves to from `at` among `count` (wrapping), or null for other keys. */
export function stripTarget(key: string, at: number, count: number): number | null {
  // The strip runs across: right and left step as a menu's down and up do.
  const asMenuKey: Record<string, string> = { ArrowRight: "ArrowDown", ArrowLeft: "ArrowUp", Home: "Home", End: "End" };
  const step = asMenuKey[key];
  return step === undefined ? null : nextFocus(step, at, count);
}
