// A tab in React. The frame's Workspace component calls useWorkspaceModel
// once with the tab's properties and shares the result through
// WorkspaceContext; children read it with useWorkspace() and subscribe to
// the slices they show with useTab(select):
//
//   const ws = useWorkspaceModel(props);              // in the tab's root
//   <WorkspaceContext.Provider value={ws}>…</WorkspaceContext.Provider>
//
//   const ws = useWorkspace();                        // in any child
//   const pages = useTab((s) => s.lists.pages);       // re-renders on change only
//   const dirty = useTab((s) => s.dirty);
//   ws.rotateSelection(90); ws.undo(); ws.save();     // operations (see workspace.ts)
//
// State shape: state.ts. Readings that combine members (window title,
// notices, stamps with their plan position, marks of one page, the edit
// counter of a page): selectors.ts. Stamps and covers name their planned page
// by `pageKey` (selectors pageKeyAt / positionOfKey / stampsOnPlan convert);
// annotations, drawings, callouts and live-edit state name the document page
// ({source, pageIndex}) and show on every planned copy of it. A record the
// page view reports with a plan position `page` is tied with model.ts's
// tiedToKey (stamps, covers) or tiedToSource (annotations, drawings, callouts).
import { createContext, useContext, useEffect, useRef, useState } from "react";
import { useT, type Message } from "../i18n";
import { openFailureLine } from "./openingActions";
import { useStore } from "../shared/store";
import { addRecent, placeFor, savePlace } from "../settings/recent";
import type { TabWatcher } from "./context";
import type { FrameState } from "./frame";
import { tabTitle } from "./selectors";
import type { WorkspaceDeps } from "./ports";
import { shellFileExists, shellPrinter } from "./shellServices";
import { inputFor, type Mode, type WorkspaceState } from "./state";
import { createWorkspace, type Workspace } from "./workspace";

export type WorkspaceProps = Omit<WorkspaceDeps, "t"> & {
  /** Paths this tab was created for (null for an empty tab). */
  droppedPaths?: string[] | null;
  /**
   * The files this tab was made for were opened; when none of them opened,
   * with the lines saying why (the tab has nothing to show, so it goes).
   */
  onDroppedHandled?: (unopened?: readonly Message[]) => void;
  /**
   * Receives the tab's title. Hidden tabs report theirs too: the tab strip
   * names every tab by it, and only the active tab's title goes on to the window.
   */
  onTitleChange?: (title: string) => void;
  /** Whether this tab is the visible one (default true). */
  active?: boolean;
  onDirtyChange?: (dirty: boolean) => void;
  onSaveChange?: (save: () => Promise<boolean>) => void;
  /** Create a blank document once, as soon as an engine is present. */
  startBlank?: boolean;
  startMode?: Mode;
};

export const WorkspaceContext = createContext<Workspace | null>(null);

/** The tab around the calling component. */
export function useWorkspace(): Workspace {
  const workspace = useContext(WorkspaceContext);
  if (!workspace) throw new Error("useWorkspace outside a WorkspaceContext");
  return workspace;
}

/** A slice of the surrounding tab's state; re-renders when the slice changes (Object.is). */
export function useTab<T>(select: (state: WorkspaceState) => T): T {
  return useStore(useWorkspace().store, select);
}

/** A slice of the surrounding tab's frame: its panels, dialogs and side column. */
export function useFrame<T>(select: (frame: FrameState) => T): T {
  return useTab((state) => select(state.frame));
}

/**
 * The services a tab uses when its parent gives none: the window's print
 * facility and file-presence question, the person's confirmation, and the
 * recent-documents store.
 */
const DEFAULT_SERVICES: Partial<WorkspaceDeps> = {
  printer: shellPrinter,
  fileExists: shellFileExists,
  confirm: (question) => Promise.resolve(window.confirm(question)),
  addRecent: (entry) => addRecent(entry),
  placeFor,
  savePlace,
};

/** `watchers`: the features' watchers of the tab (the same list for the tab's life). */
export function useWorkspaceModel(props: WorkspaceProps, watchers: readonly TabWatcher[] = []): Workspace {
  const t = useT();
  const deps = useRef<WorkspaceDeps>({ ...DEFAULT_SERVICES, ...props, t });
  deps.current = { ...DEFAULT_SERVICES, ...props, t };
  const [workspace] = useState(() => createWorkspace(() => deps.current, props.startMode ?? "reader", watchers));
  const { engine, droppedPaths, startBlank, onTitleChange, onDirtyChange, onSaveChange, onDroppedHandled } = props;

  useEffect(() => {
    workspace.start();
    return () => workspace.dispose();
  }, [workspace]);
  useEffect(() => workspace.engineChanged(engine), [workspace, engine]);

  // Files this tab was created for: the first replaces, the rest are appended.
  // They are opened again only when the list itself changes, not when the
  // parent hands in an equal list anew.
  const handled = useRef(onDroppedHandled);
  handled.current = onDroppedHandled;
  const dropped = droppedPaths && droppedPaths.length > 0 ? droppedPaths.join("\u0000") : null;
  useEffect(() => {
    if (!engine || dropped === null) return;
    const inputs = dropped.split("\u0000").map((path) => inputFor(path, deps.current.pictureOf));
    void workspace.openAll(inputs, "replace").then(() => {
      const s = workspace.store.get();
      if (s.documents.size > 0 || s.passwordPrompt) handled.current?.();
      else handled.current?.(s.openFailures.map(openFailureLine));
    });
  }, [workspace, engine, dropped]);

  const blankMade = useRef(false);
  useEffect(() => {
    if (!startBlank || !engine || blankMade.current) return;
    blankMade.current = true;
    void workspace.openBlankDocument();
  }, [workspace, engine, startBlank]);

  const title = useStore(workspace.store, (s) => tabTitle(s, t));
  useEffect(() => {
    onTitleChange?.(title);
  }, [title, onTitleChange]);

  const dirty = useStore(workspace.store, (s) => s.dirty);
  useEffect(() => onDirtyChange?.(dirty), [dirty, onDirtyChange]);
  useEffect(() => onSaveChange?.(workspace.save), [workspace, onSaveChange]);

  // Unsaved work: leaving the page asks first.
  useEffect(() => {
    if (!dirty) return;
    const ask = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = "";
      return "";
    };
    window.addEventListener("beforeunload", ask);
    return () => window.removeEventListener("beforeunload", ask);
  }, [dirty]);

  return workspace;
}
