// The window's tabs: one Workspace per tab (the inactive ones stay mounted
// and hidden) with the tab strip in the active one. The list and its actions
// (useTabList), what the tabs report (useTabReports), new tabs (useNewTabs),
// closing with unsaved work (useTabClosing) and the strip (TabStrip) each
// live apart; this component composes them.
import { useRef } from "react";
import type { Message } from "../i18n";
import { Workspace, type WorkspaceFrameProps } from "../tab/Workspace";
import { CloseGuard } from "./CloseGuard";
import { TabStrip } from "./TabStrip";
import { tabName } from "./tabs";
import { useTabSelections } from "./tabSelection";
import { useNewTabs, type PrepareFiles } from "./useNewTabs";
import { useStripFocus } from "./useStripFocus";
import { useTabClosing } from "./useTabClosing";
import { useTabList } from "./useTabList";
import { useTabReports } from "./useTabReports";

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
  подготовить?: PrepareFiles;
  onTitleChange: (title: string) => void;
  onDirtyChange: (dirty: boolean) => void;
  onCloseGuardChange: (guard: () => Promise<boolean>) => void;
  /** Files opened in tabs of their own that did not open, each line naming one and why; their tabs are gone. */
  onUnopened?: (lines: readonly Message[]) => void;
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
    onUnopened,
    ...shared
  } = props;
  const list = useTabList();
  const { state } = list;
  const shell = useRef<HTMLDivElement>(null);
  const panelOf = useRef((id: number) => shell.current?.querySelector(`:scope > .tab-panel[data-tab="${id}"]`) ?? null);
  useTabSelections(state.active, panelOf);
  const reports = useTabReports(list, onTitleChange, onDirtyChange, onUnopened);
  const closing = useTabClosing(list, reports, onCloseGuardChange);
  const { onOpenInNewTab, onNewBlankTab } = useNewTabs(
    list,
    { paths: droppedPaths, together: droppedTogether, onHandled: onDroppedHandled },
    подготовить,
  );
  const followFocus = useStripFocus(shell, state.active);

  const strip = (
    <TabStrip
      tabs={state.tabs}
      active={state.active}
      onSelect={(id) => {
        // The tab pressed goes with the old panel's strip: the page view shown takes the focus.
        if (id !== state.active) followFocus("view");
        list.activate(id);
      }}
      onKeySelect={(id) => {
        followFocus();
        list.activate(id);
      }}
      onClose={(id) => void closing.closeTab(id)}
      onAdd={list.addEmpty}
    />
  );

  const asked = closing.asking === null ? undefined : state.tabs.find((tab) => tab.id === closing.asking);
  return (
    <div className="tabs-shell" ref={shell}>
      {state.tabs.map((tab) => {
        const current = tab.id === state.active;
        const own = reports.callbacksOf(tab.id);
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
      {closing.asking !== null && <CloseGuard name={asked ? tabName(asked.title) : ""} onAnswer={closing.answer} />}
    </div>
  );
}
