// A test-only stage for the page view, never part of the page's bundle: built
// apart (scripts/build-view-harness) and run by an end-to-end test in the real
// window in place of the page (stage.tsx). It opens the documents the test
// names and shows them in PageScroll beside the sidebar, holding the little
// state a tab would hold, and zooms by the page's own steps. The test drives
// it through window.__TAVORIN_VIEW_HARNESS__.
import { useEffect, useMemo, useRef, useState } from "react";
import { NativeEngine } from "../../engine/nativeEngine";
import type { DocumentHandle } from "../../engine/documentHandle";
import type { DocumentSummary, SearchHit } from "../../engine/wire";
import { zoomStep } from "../../frame/zoom";
import { LangContext } from "../../i18n";
import {
  Sidebar,
  PageSidebar,
  ContactSheet,
  PageGrid,
  ThumbnailRenderer,
  thumbKey,
  type SidebarMode,
} from "../../sidebar";
import { PageScroll, type PageLayout, type ViewPage, type Zoom } from "../../view";

type HarnessState = {
  documents: Map<number, DocumentSummary>;
  handles: Map<number, DocumentHandle>;
  plan: ViewPage[];
  zoom: Zoom;
  pageLayout: PageLayout;
  current: number;
  /** The last request to go to a page (a page set from outside the view), or to a search's first hit. */
  goTo: { page: number; seq: number; hit?: number };
  hits: readonly SearchHit[];
  activeHit: number | null;
  sidebarMode: SidebarMode;
  sidebarWidth: number;
  /** The pages mode's grid in place of the page view. */
  grid: boolean;
  selection: ReadonlySet<number>;
  sidebarShown: boolean;
};

/** Another page made current from outside the view: the view is asked to go there. */
const goingTo = (was: HarnessState, page: number): HarnessState =>
  page === was.current ? was : { ...was, current: page, goTo: { page, seq: was.goTo.seq + 1 } };

/** The harness state with `changes`; a current page among them is a request to go there. */
const changed = (was: HarnessState, { current, ...rest }: Partial<HarnessState>): HarnessState =>
  current === undefined ? { ...was, ...rest } : { ...goingTo(was, current), ...rest };

declare global {
  interface Window {
    __TAVORIN_VIEW_HARNESS__?: Record<string, (...args: never[]) => unknown>;
  }
}

export function ViewHarness() {
  const engine = useMemo(() => new NativeEngine(), []);
  const renderer = useMemo(() => new ThumbnailRenderer(), []);
  const memo = useRef<number | null>(null);
  const scale = useRef(1);
  const [error, setError] = useState("");
  const [state, setState] = useState<HarnessState>({
    documents: new Map(),
    handles: new Map(),
    plan: [],
    zoom: "fit-width",
    pageLayout: "continuous",
    current: 0,
    goTo: { page: 0, seq: 0 },
    hits: [],
    activeHit: null,
    sidebarMode: "thumbs",
    sidebarWidth: 160,
    grid: false,
    selection: new Set(),
    sidebarShown: true,
  });
  const latest = useRef(state);
  latest.current = state;

  useEffect(() => {
    const show = (handle: DocumentHandle, rotationDeg = 0) => {
      renderer.addDocument(handle);
      handle.followInfo((info) =>
        setState((was) =>
          was.handles.get(handle.sourceId) === handle
            ? { ...was, documents: new Map([...was.documents, [handle.sourceId, info]]) }
            : was,
        ),
      );
      memo.current = null;
      setState((was) => ({
        ...goingTo(was, 0),
        documents: new Map([[handle.sourceId, handle.info]]),
        handles: new Map([[handle.sourceId, handle]]),
        plan: handle.info.pages.map((_, pageIndex) => ({ source: handle.sourceId, pageIndex, rotationDeg })),
        hits: [],
        activeHit: null,
      }));
      return handle.info;
    };
    const api = {
      open: (path: string, rotationDeg?: number) =>
        engine.open({ kind: "path", path }).then(
          (handle) => show(handle, rotationDeg),
          (e: unknown) => setError(String(e)),
        ),
      openSample: async () => show(await engine.openSample()),
      set: (changes: Partial<HarnessState>) => setState((was) => changed(was, changes)),
      search: async (query: string) => {
        const handle = [...latest.current.handles.values()][0];
        const hits = await handle.search(query, { matchCase: false, wholeWord: false }, 500);
        setState((was) => ({
          ...was,
          hits,
          activeHit: hits.length > 0 ? 0 : null,
          ...(hits.length > 0 && {
            current: hits[0].page,
            goTo: { page: hits[0].page, seq: was.goTo.seq + 1, hit: 0 },
          }),
        }));
        return hits;
      },
      /** Every planned page's thumbnail `width` pixels wide through the tab's renderer; answers the ms it took. */
      thumbnails: (width: number) =>
        new Promise<number>((done) => {
          const started = performance.now();
          const list = latest.current.plan.map((page, priority) => ({
            key: thumbKey(page.source, page.pageIndex, width),
            source: page.source,
            pageIndex: page.pageIndex,
            width,
            priority,
          }));
          const left = new Set(list.map((request) => request.key).filter((key) => renderer.get(key) === null));
          const finish = () => {
            if (left.size > 0) return false;
            stop();
            done(performance.now() - started);
            return true;
          };
          const stop = renderer.subscribe((key) => {
            left.delete(key);
            finish();
          });
          if (!finish()) renderer.request(list);
        }),
      state: () => ({
        ...latest.current,
        documents: undefined,
        handles: undefined,
        scrollMemo: memo.current,
        scale: scale.current,
      }),
    };
    window.__TAVORIN_VIEW_HARNESS__ = api as unknown as Record<string, (...args: never[]) => unknown>;
  }, [engine, renderer, memo]);

  const onZoomStep = (direction: 1 | -1) =>
    setState((was) => ({ ...was, zoom: zoomStep(was.zoom, scale.current, direction) }));

  const set = (changes: Partial<HarnessState>) => setState((was) => changed(was, changes));
  const { plan, documents, handles, current, sidebarMode, sidebarWidth } = state;
  const listProps = {
    plan,
    documents,
    renderer,
    current,
    onSelect: (index: number) => set({ current: index }),
    width: sidebarWidth,
  };

  return (
    <LangContext.Provider value="ru">
      <div className="view-harness" style={{ display: "flex", height: "100%" }}>
        {state.sidebarShown && (
          <aside
            className="sidebar-box"
            style={{ width: `${sidebarWidth}px`, display: "flex", flexDirection: "column" }}
          >
            <Sidebar
              mode={sidebarMode}
              onMode={(mode) => set({ sidebarMode: mode })}
              onHide={() => undefined}
              layout={state.pageLayout}
              onLayout={(pageLayout) => set({ pageLayout })}
              counts={{ outline: 0, notes: 0 }}
            >
              {sidebarMode === "contact" ? <ContactSheet {...listProps} /> : <PageSidebar {...listProps} />}
            </Sidebar>
          </aside>
        )}
        {error && <p className="page-view-error">{error}</p>}
        {state.grid ? (
          <PageGrid
            plan={plan}
            documents={documents}
            renderer={renderer}
            selection={state.selection}
            onSelectionChange={(selection) => set({ selection })}
            onReorder={() => undefined}
            pendingSignature={null}
            onPlaceStamp={() => undefined}
            cuts={new Set([2])}
            onToggleCut={() => undefined}
            onOpenPage={(index) => set({ grid: false, current: index })}
          />
        ) : (
          <PageScroll
            plan={plan}
            documents={documents}
            handles={handles}
            zoom={state.zoom}
            pageLayout={state.pageLayout}
            current={current}
            goTo={state.goTo}
            scrollMemo={memo.current}
            onScrollMemo={(offset) => (memo.current = offset)}
            hits={state.hits}
            activeHit={state.activeHit}
            readable
            onCurrentChange={(position) => setState((was) => ({ ...was, current: position }))}
            onScaleChange={(value) => (scale.current = value)}
            onZoomStep={onZoomStep}
          />
        )}
      </div>
    </LangContext.Provider>
  );
}
