// The page view of a tab in the reading modes, fed from the tab's state.
// Its callbacks are made once per tab, so the mounted pages are drawn again
// only when what they show changes.
import { useCallback, useMemo } from "react";
import { examineCover, placeCover } from "../annotate/coverMark";
import { drawLineMark } from "../annotate/markActions";
import { makesTextMark, submitTextMark } from "../annotate/textMarks";
import { PageMarkLayers } from "../annotate/MarkLayers";
import { PageObjectLayer } from "../edit/PageObjectLayer";
import type { NativeEngine } from "../engine";
import { runCommand, type CommandTools } from "../frame/commands";
import { followLink } from "../frame/links";
import { takeSnapshot } from "../frame/snapshot";
import { tabSignatures } from "../signatures/signatureOps";
import { PageStamps } from "../signatures/useSignatures";
import { PageScroll, type PageItemShared, type PageLayerContext } from "../view";
import { snapshotDrawn } from "../workspace/frame";
import { closeTextDraft, openTextDraft } from "../workspace/marks";
import { heldDocuments, rememberScroll, reportScale, viewShowsPage, watchGoTo } from "../workspace/navigation";
import { pageNotDrawn } from "../workspace/pageFaults";
import { shownPageSize } from "../workspace/selectors";
import { clearSelection } from "../workspace/selection";
import { workEnded } from "../workspace/state";
import { toolById } from "../workspace/tools";
import { useFrame, useTab, useWorkspace } from "../workspace/useWorkspace";

export function ReadingView({ tools, engine }: { tools: CommandTools; engine?: NativeEngine | null }) {
  const { ws } = tools;
  const plan = useTab((s) => s.lists.pages);
  const documents = useTab((s) => s.documents);
  const handles = useTab((s) => s.handles);
  const zoom = useTab((s) => s.zoom);
  const pageLayout = useTab((s) => s.pageLayout);
  const current = useTab((s) => s.current);
  const goTo = useTab((s) => s.goTo);
  const hits = useTab((s) => s.hits);
  const activeHit = useTab((s) => s.activeHit);
  const mode = useTab((s) => s.mode);
  const tool = useTab((s) => s.tool);
  const numbering = useTab((s) => s.numbering);
  const crop = useTab((s) => s.crop);
  const revisions = useTab((s) => s.revisions);
  const pendingSignature = useTab((s) => s.pendingSignature);
  const textDraft = useTab((s) => s.textDraft);
  const toolColor = useTab((s) => s.toolColor);
  const snapshot = useFrame((s) => s.snapshot);
  const handlers = useReadingHandlers(tools, engine);
  // Each offset the view tells goes with the documents it was read against.
  const held = useTab(heldDocuments);
  const onScrollMemo = useCallback((offset: number) => ws.store.dispatch(rememberScroll, { offset, held }), [ws, held]);
  const watchRequests = useCallback((told: (position: number) => void) => watchGoTo(ws.store, told), [ws]);

  return (
    <PageScroll
      {...handlers}
      plan={plan}
      documents={documents}
      handles={handles}
      zoom={zoom}
      pageLayout={pageLayout}
      current={current}
      goTo={goTo}
      // Read when the view is placed; the view reports every later offset.
      scrollMemo={ws.store.get().scrollMemo}
      onScrollMemo={onScrollMemo}
      hits={hits}
      activeHit={activeHit}
      watchGoTo={watchRequests}
      editable={mode === "annotate" || mode === "edit"}
      readable={mode === "reader" || (mode === "annotate" && tool === null)}
      snapshotMode={snapshot}
      numbering={numbering}
      crop={crop}
      revisions={revisions}
      tool={toolById(tool)}
      toolColor={toolColor}
      pendingSignature={pendingSignature}
      textDraft={textDraft}
    />
  );
}

/** The layers over one page: stamps, and the marks (or the page's objects in edit mode). */
function PageLayers({ context }: { context: PageLayerContext }) {
  const ws = useWorkspace();
  const objects = useTab((s) => s.mode === "edit");
  return (
    <>
      <PageStamps context={context} />
      {objects ? (
        <PageObjectLayer
          position={context.index}
          paper={context.paper}
          scale={context.scale}
          theta={context.theta}
          unrotated={context.unrotated}
        />
      ) : (
        <PageMarkLayers context={context} store={ws.store} />
      )}
    </>
  );
}

type Handlers = Required<
  Pick<
    PageItemShared,
    | "onPaperClick"
    | "onPageFailed"
    | "onDrawMarkup"
    | "onTextSubmit"
    | "onTextCancel"
    | "onSnapshot"
    | "onFollowLink"
    | "onPlaceText"
    | "onPlaceStamp"
    | "renderLayers"
  >
> & {
  onCurrentChange: (position: number) => void;
  onScaleChange: (scale: number) => void;
  onZoomStep: (step: 1 | -1) => void;
};

/** What the page view reports, turned into the tab's actions; the same functions for the life of the tab. */
function useReadingHandlers(tools: CommandTools, engine: NativeEngine | null | undefined): Handlers {
  return useMemo(() => {
    const { ws } = tools;
    const store = ws.store;
    return {
      onCurrentChange: (position) => store.dispatch(viewShowsPage, position),
      onScaleChange: (scale) => store.dispatch(reportScale, scale),
      onZoomStep: (step) => void runCommand(tools, step > 0 ? "zoomIn" : "zoomOut"),
      onPaperClick: () => store.dispatch(clearSelection),
      onPageFailed: (page, error) => store.dispatch(pageNotDrawn, { page, error }),
      onDrawMarkup: (kind, page, rect) => {
        if (kind !== "cover") return store.dispatch(drawLineMark, { tool: kind, page, rect });
        store.dispatch(placeCover, { page, rect });
        void examineCover(store, page, rect);
      },
      onTextCancel: () => store.dispatch(closeTextDraft),
      onTextSubmit: (text, size) => {
        const state = store.get();
        // Typed text of the text tool, and typed-text stamps typed again, become stamps.
        if (!makesTextMark(state.tool)) return void tabSignatures(ws).typeText(text, size);
        const shownPt = state.textDraft ? shownPageSize(state, state.textDraft.page) : null;
        store.dispatch(submitTextMark, { text, shownPt });
      },
      onSnapshot: (page, rect) => {
        store.dispatch(snapshotDrawn);
        void takeSnapshot(store.get(), page, rect).then((outcome) => store.dispatch(workEnded, outcome));
      },
      onFollowLink: (documentId, target) =>
        void followLink(tools, engine ? (url) => engine.openExternal(url) : undefined, documentId, target),
      onPlaceText: (page, x, y) => store.dispatch(openTextDraft, { page, x, y }),
      onPlaceStamp: (page, x, y) => tabSignatures(ws).place(page, x, y),
      renderLayers: (context) => <PageLayers context={context} />,
    };
  }, [tools, engine]);
}
