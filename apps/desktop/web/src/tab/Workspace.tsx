// One tab: its model (useWorkspaceModel) inside its frame: notices, header,
// the tab strip, toolbar, password question, stage, status bar, dialogs,
// context menu and busy veil, and the keys while the tab is active. This is
// where the frame and the features meet; no folder below imports it.
import { useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";
import { markFromStrips, selectionStrips } from "../annotate/selectionMarks";
import { NotesSlot } from "../annotate/NotesSlot";
import { ToolSettingsSlot } from "../annotate/ToolSettingsSlot";
import type { BatchActions } from "../batch";
import { groupObjects } from "../edit/grouping";
import { EditPanels } from "../edit/EditPanels";
import type { NativeEngine, SignatureStore } from "../engine";
import { NATIVE_LIMITS, PdfEngineError } from "../engine";
import { BatchOverlay } from "../frame/BatchOverlay";
import { BusyVeil } from "../frame/BusyVeil";
import { contextMenuItems } from "../frame/contextMenuItems";
import { OpenFailures } from "../frame/OpenFailures";
import { PasswordPrompt } from "../frame/dialogs/PasswordPrompt";
import { EmptyScreen } from "../frame/EmptyScreen";
import { FrameDialogs, type UpdateProps } from "../frame/FrameDialogs";
import { Header } from "../frame/Header";
import type { CommandTools, FrameServices } from "../frame/commands";
import { Notices } from "../frame/Notices";
import { Stage } from "../frame/Stage";
import { StatusBar } from "../frame/StatusBar";
import { Toolbar } from "../frame/Toolbar";
import { FrameServicesContext } from "../frame/useCommand";
import { useFocusReturn } from "../frame/useFocusReturn";
import { useKeyMap } from "../frame/useKeyMap";
import { FormSlot } from "../forms/FormSlot";
import { useT, type Translate } from "../i18n";
import { SearchSlot } from "../search/SearchSlot";
import { watchSearch } from "../search/searchRunner";
import { addRecent, placeFor, savePlace } from "../settings";
import { ContextMenu } from "../kit";
import { ThumbnailRenderer } from "../sidebar";
import { decodePicture, renderTextImage } from "../signatures/picture";
import { SignaturePopover, useSignatureLibrary } from "../signatures/useSignatures";
import { closeBatch, closeMenu, openBatch } from "../workspace/frame";
import { renderQueue } from "../view/pictures/renderQueue";
import { setError } from "../workspace/state";
import type { ThumbnailPort } from "../workspace/ports";
import { useFrame, useTab, useWorkspaceModel, WorkspaceContext, type WorkspaceProps } from "../workspace/useWorkspace";
import { GridView } from "./GridView";
import { ReadingView } from "./ReadingView";
import { SideContent } from "./SideContent";
import { useRepaintOnShow } from "./useRepaintOnShow";

export type WorkspaceFrameProps = Omit<WorkspaceProps, "engine" | "signatureStore"> &
  UpdateProps & {
    engine?: NativeEngine | null;
    signatureStore?: SignatureStore;
    tabsSlot?: ReactNode;
    onOpenInNewTab?: (paths: string[]) => void;
    onNewBlankTab?: () => void;
    subtitle?: (t: Translate) => string;
    /** The batch panel inside its overlay; batch processing is offered only when it is given. */
    renderBatch?: (actions: BatchActions) => ReactNode;
  };

export function Workspace(props: WorkspaceFrameProps) {
  const t = useT();
  const { active = true } = props;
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
  const ws = useWorkspaceModel(
    {
      ...props,
      addRecent,
      placeFor,
      savePlace,
      thumbnails,
      afterPictures,
      renderTextImage,
      decodePicture,
      groupObjects,
    },
    FEATURE_WATCHERS,
  );
  const { onOpenInNewTab, pickFiles, onNewBlankTab } = props;
  const batchAvailable = !!props.renderBatch && !!pickFiles && !!props.pickSavePath && !!props.pickSaveDir;
  const services = useMemo<FrameServices>(
    () => ({
      // With new tabs at hand every picked file opens in a tab of its own.
      openFiles:
        onOpenInNewTab && pickFiles
          ? () =>
              void pickFiles().then(
                (inputs) => inputs.length > 0 && onOpenInNewTab(inputs.map((input) => input.path)),
                (error: unknown) => ws.store.dispatch(setError, PdfEngineError.fromWire(error).message),
              )
          : undefined,
      newDocument: onNewBlankTab,
      markFromStrips: (tool, strips) => markFromStrips(ws.store, tool, strips),
      batchAvailable,
    }),
    [ws, onOpenInNewTab, pickFiles, onNewBlankTab, batchAvailable],
  );
  const tools: CommandTools = useMemo(() => ({ ws, t, services }), [ws, t, services]);

  const root = useRef<HTMLDivElement>(null);
  const keyPlace = useMemo(() => ({ root, selectionStrips }), []);
  useKeyMap(active, tools, keyPlace);
  useFocusReturn(active, root);
  return (
    <WorkspaceContext.Provider value={ws}>
      <FrameServicesContext.Provider value={services}>
        <TabColumn {...props} tools={tools} renderer={renderer} root={root} />
      </FrameServicesContext.Provider>
    </WorkspaceContext.Provider>
  );
}

/** The document's side data waits for the first pictures, at most this long. */
/** What the features keep doing for every tab: the search runs. */
const FEATURE_WATCHERS = [watchSearch];

const PICTURES_WAIT_MS = 1500;
const afterPictures = () => renderQueue.pagesServed(PICTURES_WAIT_MS);

function TabColumn(
  props: WorkspaceFrameProps & {
    tools: CommandTools;
    renderer: ThumbnailRenderer;
    root: RefObject<HTMLDivElement | null>;
  },
) {
  const { tools, renderer } = props;
  const { ws } = tools;
  const engineReady = !!props.engine;
  const empty = useTab((s) => s.lists.pages.length === 0 && !s.passwordPrompt);
  const prompt = useTab((s) => s.passwordPrompt);
  const busy = useTab((s) => s.busy);
  const busyLabel = useTab((s) => s.busyLabel);
  const busyStep = useTab((s) => s.busyStep);
  const mode = useTab((s) => s.mode);
  const menu = useFrame((s) => s.menu);
  const batchOpen = useFrame((s) => s.batchOpen);
  const [recentVersion, setRecentVersion] = useState(0);
  const batchAvailable = !!tools.services.batchAvailable;
  const signaturePopover = useFrame((s) => s.signaturePopover);
  useSignatureLibrary(props.engine, props.signatureStore);
  const column = useRepaintOnShow<HTMLDivElement>(props.active ?? true, props.root);

  return (
    <div className="app" ref={column}>
      <BusyVeil label={busy ? busyLabel : null} step={busy ? busyStep : null} />
      <Notices />
      <Header
        empty={empty}
        version={props.version ?? ""}
        subtitle={props.subtitle}
        maxFileBytes={(props.engine?.limits ?? NATIVE_LIMITS).maxFileBytes}
      />
      {props.tabsSlot}
      {!empty && <Toolbar />}
      {!empty && mode === "annotate" && <ToolSettingsSlot />}
      <OpenFailures />
      {prompt && (
        <PasswordPrompt
          key={prompt.input.path}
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
            onBatch={() => ws.store.dispatch(openBatch)}
            recentVersion={recentVersion}
          />
        </main>
      ) : (
        <Stage
          selectionStrips={selectionStrips}
          sidebar={<SideContent tools={tools} renderer={renderer} />}
          pageView={<ReadingView tools={tools} engine={props.engine} />}
          pageGrid={<GridView renderer={renderer} />}
          gridFloating={mode === "composer" && signaturePopover && <SignaturePopover engine={props.engine} />}
          floating={
            <>
              <SearchSlot />
              <NotesSlot />
              {mode === "edit" && <EditPanels engine={props.engine} />}
              {mode === "annotate" && signaturePopover && <SignaturePopover engine={props.engine} />}
              {mode === "annotate" && <FormSlot />}
              {menu && (
                <ContextMenu
                  x={menu.x}
                  y={menu.y}
                  items={contextMenuItems(tools)}
                  onClose={() => ws.store.dispatch(closeMenu)}
                />
              )}
            </>
          }
        />
      )}
      <StatusBar empty={empty} engineReady={engineReady} engineError={props.engineError} />
      <FrameDialogs update={props} onRecentChanged={() => setRecentVersion((n) => n + 1)} />
      {batchOpen && props.renderBatch && (
        <BatchOverlay onClose={() => ws.store.dispatch(closeBatch)}>
          {props.renderBatch({
            onClose: () => ws.store.dispatch(closeBatch),
            onOpenResult: props.onOpenInNewTab && ((path) => props.onOpenInNewTab?.([path])),
          })}
        </BatchOverlay>
      )}
    </div>
  );
}
