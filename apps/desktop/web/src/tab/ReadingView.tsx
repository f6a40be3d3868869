// The page view of a tab in the reading modes, fed from the tab's state.
import { examineCover, placeCover } from "../annotate/coverMark";
import { drawLineMark } from "../annotate/markActions";
import { makesTextMark, submitTextMark } from "../annotate/textMarks";
import { PageMarkLayers } from "../annotate/MarkLayers";
import { renderObjectLayer } from "../edit/PageObjectLayer";
import type { NativeEngine } from "../engine";
import { stepZoom, type FrameTools } from "../frame/keyActions";
import { followLink } from "../frame/links";
import { takeSnapshot } from "../frame/snapshot";
import { PageStamps } from "../signatures/useSignatures";
import { PageScroll } from "../view";
import { disarmSnapshot } from "../workspace/frame";
import { rememberScroll, reportScale, viewShowsPage } from "../workspace/navigation";
import { clearSelection } from "../workspace/selection";
import { toolById } from "../workspace/tools";
import { useFrame, useTab } from "../workspace/useWorkspace";

export function ReadingView({ tools, engine }: { tools: FrameTools; engine?: NativeEngine | null }) {
  const { ws, t } = tools;
  const plan = useTab((s) => s.lists.pages);
  const documents = useTab((s) => s.documents);
  const handles = useTab((s) => s.handles);
  const zoom = useTab((s) => s.zoom);
  const pageLayout = useTab((s) => s.pageLayout);
  const current = useTab((s) => s.current);
  const hits = useTab((s) => s.hits);
  const activeHit = useTab((s) => s.activeHit);
  const hitReveal = useTab((s) => s.hitReveal);
  const mode = useTab((s) => s.mode);
  const tool = useTab((s) => s.tool);
  const toolColor = useTab((s) => s.toolColor);
  const numbering = useTab((s) => s.numbering);
  const crop = useTab((s) => s.crop);
  const revisions = useTab((s) => s.revisions);
  const pendingSignature = useTab((s) => s.pendingSignature);
  const textDraft = useTab((s) => s.textDraft);
  const snapshot = useFrame((s) => s.snapshot);

  return (
    <PageScroll
      plan={plan}
      documents={documents}
      handles={handles}
      zoom={zoom}
      pageLayout={pageLayout}
      current={current}
      // Read when the view is placed; the view reports every later offset.
      scrollMemo={ws.store.get().scrollMemo}
      onScrollMemo={(offset) => ws.store.dispatch(rememberScroll, offset)}
      hits={hits}
      activeHit={activeHit}
      hitReveal={hitReveal}
      onCurrentChange={(position) => ws.store.dispatch(viewShowsPage, position)}
      onScaleChange={(scale) => ws.store.dispatch(reportScale, scale)}
      onZoomStep={(step) => stepZoom(tools, step)}
      editable={mode === "annotate" || mode === "edit"}
      readable={mode === "reader" || (mode === "annotate" && tool === null)}
      onPaperClick={() => ws.store.dispatch(clearSelection)}
      renderLayers={(context) => (
        <>
          <PageStamps context={context} />
          {mode === "edit" ? renderObjectLayer(context) : <PageMarkLayers context={context} store={ws.store} t={t} />}
        </>
      )}
      onDrawMarkup={(kind, page, rect) => {
        if (kind !== "cover") return ws.store.dispatch(drawLineMark, { tool: kind, page, rect, status: t });
        ws.store.dispatch(placeCover, { page, rect, status: t });
        void examineCover(ws.store, page, rect, t);
      }}
      snapshotMode={snapshot}
      numbering={numbering}
      crop={crop}
      revisions={revisions}
      tool={toolById(tool)}
      toolColor={toolColor}
      pendingSignature={pendingSignature}
      textDraft={textDraft}
      onTextCancel={() => ws.store.update((s) => ({ ...s, textDraft: null }))}
      onTextSubmit={(text, size) => {
        // Typed text of the text tool, and typed-text stamps typed again, become stamps.
        if (!makesTextMark(ws.store.get().tool)) return void ws.signatures.typeText(text, size);
        ws.store.dispatch(submitTextMark, { text, shownPt: shownSize(ws.store.get()), status: t });
      }}
      onSnapshot={(page, rect) => {
        ws.store.dispatch(disarmSnapshot);
        ws.store.update((s) => ({ ...s, busy: true }));
        void takeSnapshot(ws.store.get(), page, rect, t).then((outcome) =>
          ws.store.update((s) => ({
            ...s,
            busy: false,
            ...(outcome.status ? { status: outcome.status } : {}),
            ...(outcome.error ? { error: outcome.error } : {}),
          })),
        );
      }}
      onFollowLink={(documentId, target) =>
        void followLink(tools, engine ? (url) => engine.openExternal(url) : undefined, documentId, target)
      }
      onPlaceText={(page, x, y) => ws.store.update((s) => ({ ...s, textDraft: { page, x, y } }))}
      onPlaceStamp={(page, x, y) => ws.signatures.place(page, x, y)}
    />
  );
}

/** The shown size in points of the page the text popup is on. */
function shownSize(state: ReturnType<FrameTools["ws"]["store"]["get"]>): { width: number; height: number } | null {
  const draft = state.textDraft;
  const planned = draft ? state.lists.pages[draft.page] : undefined;
  const size = planned ? state.documents.get(planned.source)?.pages[planned.pageIndex] : undefined;
  if (!planned || !size) return null;
  const sideways = planned.rotationDeg % 180 !== 0;
  return sideways ? { width: size.heightPt, height: size.widthPt } : { width: size.widthPt, height: size.heightPt };
}
