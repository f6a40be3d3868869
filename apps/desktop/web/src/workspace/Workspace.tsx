// One tab: its model (useWorkspaceModel) inside its frame: notices, header,
// the tab strip, toolbar, password question, stage, status bar, dialogs,
// context menu and busy veil, and the keys while the tab is active.
import { useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import type { NativeEngine, SignatureStore } from "../engine";
import { NATIVE_LIMITS } from "../engine";
import { fill, useT, type Translate } from "../i18n";
import { useStore } from "../shared/store";
import { addRecent, ContextMenu, loadSetting, placeFor, savePlace } from "../settings";
import { BatchOverlay, type BatchActions } from "../frame/BatchOverlay";
import { BusyVeil } from "../frame/BusyVeil";
import { contextMenuItems } from "../frame/contextMenuItems";
import { EmptyScreen } from "../frame/EmptyScreen";
import { FrameDialogs, type UpdateProps } from "../frame/FrameDialogs";
import {
  createFrameStore,
  FrameContext,
  setFrame,
  storeSideSettings,
  useFrame,
  type FrameStore,
} from "../frame/frameState";
import { Header } from "../frame/Header";
import { goTo, setZoom, stepZoom, type FrameTools } from "../frame/keyActions";
import { Notices } from "../frame/Notices";
import { Stage } from "../frame/Stage";
import { StatusBar } from "../frame/StatusBar";
import { Toolbar } from "../frame/Toolbar";
import { useKeyMap } from "../frame/useKeyMap";
import { GridView } from "../frame/GridView";
import { ReadingView } from "../frame/ReadingView";
import { SideContent } from "../frame/SideContent";
import { ThumbnailRenderer } from "../sidebar";
import { SearchSlot } from "../search/SearchSlot";
import { ToolSettingsSlot } from "../annotate/ToolSettingsSlot";
import { NotesSlot } from "../annotate/NotesSlot";
import { markFromStrips, selectionStrips } from "../annotate/selectionMarks";
import { EditPanels } from "../edit/EditPanels";
import { FormSlot } from "../forms/FormSlot";
import { renderTextImage } from "../signatures/picture";
import { SignaturePopover, useSignatureLibrary } from "../signatures/useSignatures";
import { PasswordPrompt } from "./dialogs/PasswordPrompt";
import type { ThumbnailPort } from "./ports";
import type { WorkspaceState } from "./state";
import { useTab, useWorkspaceModel, WorkspaceContext, type WorkspaceProps } from "./useWorkspace";

export type WorkspaceFrameProps = Omit<WorkspaceProps, "engine" | "onTitleChange"> &
  UpdateProps & {
    engine?: NativeEngine | null;
    signatureStore?: SignatureStore;
    tabsSlot?: ReactNode;
    onTitleChange?: (title: string) => void;
    onOpenInNewTab?: (paths: string[]) => void;
    onNewBlankTab?: () => void;
    subtitle?: (t: Translate) => string;
    /** The batch panel inside its overlay; batch processing is offered only when it is given. */
    renderBatch?: (actions: BatchActions) => ReactNode;
  };

/** The window title in the interface language: "• " while unsaved, the first document, how many more. */
export function tabTitle(state: WorkspaceState, t: Translate): string {
  const first = state.documents.values().next();
  if (first.done) return "TavorinPDF";
  const more = state.documents.size > 1 ? fill(t(" и ещё {n}"), { n: state.documents.size - 1 }) : "";
  return (state.dirty ? "• " : "") + first.value.label + more + " — TavorinPDF";
}

export function Workspace(props: WorkspaceFrameProps) {
  const t = useT();
  const {
    engine,
    active = true,
    onTitleChange,
    tabsSlot,
    version = "",
    subtitle,
    onOpenInNewTab,
    onNewBlankTab,
  } = props;
  const renderer = useMemo(() => new ThumbnailRenderer(), []);
  const thumbnails = useMemo<ThumbnailPort>(
    () => ({
      announce: (handle) => renderer.addDocument(handle),
      forget: (sourceId) => renderer.removeDocument(sourceId),
      clear: () => renderer.clear(),
    }),
    [renderer],
  );
  useEffect(() => () => renderer.clear(), [renderer]);
  const ws = useWorkspaceModel({
    ...props,
    onTitleChange: undefined,
    addRecent,
    placeFor,
    savePlace,
    thumbnails,
    renderTextImage,
  });
  const frame = useMemo<FrameStore>(createFrameStore, []);
  const tools: FrameTools = useMemo(() => ({ ws, frame, t }), [ws, frame, t]);

  useEffect(() => {
    const pageLayout = loadSetting("pageLayout");
    ws.store.update((s) => (s.pageLayout === pageLayout ? s : { ...s, pageLayout }));
  }, [ws]);

  const title = useStore(ws.store, (s) => tabTitle(s, t));
  // Hidden tabs report theirs too: the tab strip names every tab by it, and
  // only the active tab's title goes on to the window.
  useEffect(() => {
    onTitleChange?.(title);
  }, [title, onTitleChange]);

  useKeyMap(active, tools);
  return (
    <WorkspaceContext.Provider value={ws}>
      <FrameContext.Provider value={frame}>
        <TabColumn
          {...props}
          engineReady={!!engine}
          tools={tools}
          renderer={renderer}
          tabsSlot={tabsSlot}
          version={version}
          subtitle={subtitle}
          onOpenInNewTab={onOpenInNewTab}
          onNewBlankTab={onNewBlankTab}
        />
      </FrameContext.Provider>
    </WorkspaceContext.Provider>
  );
}

function TabColumn(
  props: WorkspaceFrameProps & { engineReady: boolean; tools: FrameTools; renderer: ThumbnailRenderer },
) {
  const { tools, engineReady, renderer } = props;
  const { ws, frame } = tools;
  const empty = useTab((s) => s.lists.pages.length === 0 && !s.passwordPrompt);
  const prompt = useTab((s) => s.passwordPrompt);
  const busy = useTab((s) => s.busy);
  const busyLabel = useTab((s) => s.busyLabel);
  const mode = useTab((s) => s.mode);
  const pageCount = useTab((s) => s.lists.pages.length);
  const pageLayout = useTab((s) => s.pageLayout);
  const menu = useFrame((s) => s.menu);
  const batchOpen = useFrame((s) => s.batchOpen);
  const [recentVersion, setRecentVersion] = useState(0);
  const batchAvailable = !!props.renderBatch && !!props.pickFiles && !!props.pickSavePath && !!props.pickSaveDir;
  const signaturePopover = useFrame((s) => s.signaturePopover);
  useSignatureLibrary(props.engine, props.signatureStore);

  // Switching modes closes the signature popover and the form panel.
  useEffect(() => setFrame(frame, { signaturePopover: false, formPanel: false }), [frame, mode]);
  // A plan of one page hides the side column; more pages show it again.
  useEffect(() => setFrame(frame, { sidebarAutoHidden: pageCount === 1 }), [frame, pageCount]);
  // The side column's mode, shown flag and the page layout are stored together on every change.
  const sidebarMode = useFrame((s) => s.sidebarMode);
  const sidebarShown = useFrame((s) => s.sidebarShown);
  const [sideSettingsSeen, setSideSettingsSeen] = useState(false);
  useEffect(() => {
    if (sideSettingsSeen) storeSideSettings(frame.get(), pageLayout);
    else setSideSettingsSeen(true);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [sidebarMode, sidebarShown, pageLayout]);

  const onGoTo = useCallback((position: number) => goTo(tools, position), [tools]);
  return (
    <div className="app">
      <BusyVeil label={busy ? busyLabel : null} />
      <Notices />
      <Header
        empty={empty}
        version={props.version ?? ""}
        subtitle={props.subtitle}
        onOpenInNewTab={props.onOpenInNewTab}
        onNewBlankTab={props.onNewBlankTab}
        pickFiles={props.pickFiles}
        maxFileBytes={(props.engine?.limits ?? NATIVE_LIMITS).maxFileBytes}
      />
      {props.tabsSlot}
      {!empty && <Toolbar batchAvailable={batchAvailable} />}
      {!empty && mode === "annotate" && <ToolSettingsSlot />}
      {prompt && (
        <PasswordPrompt
          prompt={prompt}
          busy={busy}
          onSubmit={(password) => void ws.submitPassword(password)}
          onCancel={ws.cancelPassword}
        />
      )}
      {empty ? (
        <main className="stage start">
          <EmptyScreen
            engineReady={engineReady}
            batchAvailable={batchAvailable}
            onBatch={() => setFrame(frame, { batchOpen: true })}
            recentVersion={recentVersion}
          />
        </main>
      ) : (
        <Stage
          selectionStrips={selectionStrips}
          sidebar={<SideContent tools={tools} renderer={renderer} />}
          pageView={<ReadingView tools={tools} engine={props.engine} />}
          pageGrid={<GridView renderer={renderer} />}
          floating={
            <>
              <SearchSlot tools={tools} />
              <NotesSlot />
              {mode === "edit" && <EditPanels engine={props.engine} />}
              {mode === "annotate" && signaturePopover && <SignaturePopover engine={props.engine} />}
              {mode === "annotate" && <FormSlot />}
              {menu && (
                <ContextMenu
                  x={menu.x}
                  y={menu.y}
                  items={contextMenuItems(tools, menu, {
                    markFromStrips: (tool, strips) => markFromStrips(ws.store, tool, strips, tools.t),
                  })}
                  onClose={() => setFrame(frame, { menu: null })}
                />
              )}
            </>
          }
        />
      )}
      <StatusBar
        empty={empty}
        engineReady={engineReady}
        engineError={props.engineError}
        onGoTo={onGoTo}
        onZoomStep={(direction) => stepZoom(tools, direction)}
        onZoom={(zoom) => setZoom(tools, zoom)}
      />
      <FrameDialogs update={props} onRecentChanged={() => setRecentVersion((n) => n + 1)} />
      {batchOpen && props.renderBatch && (
        <BatchOverlay onClose={() => setFrame(frame, { batchOpen: false })}>
          {props.renderBatch({
            onClose: () => setFrame(frame, { batchOpen: false }),
            onOpenResult: props.onOpenInNewTab && ((path) => props.onOpenInNewTab?.([path])),
          })}
        </BatchOverlay>
      )}
    </div>
  );
}
