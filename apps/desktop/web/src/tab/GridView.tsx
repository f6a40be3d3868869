// Pages mode: the page grid fed from the tab's state. A click on a page's
// paper places the chosen signature; stamps in the cells are picked, moved
// and sized as on the page view.
import { useMemo } from "react";
import { PageGrid, type ThumbnailRenderer } from "../sidebar";
import { StampLayer } from "../signatures/StampLayer";
import { tabSignatures } from "../signatures/signatureOps";
import type { PlacedStamp } from "../workspace/model";
import { rememberGridScroll } from "../workspace/navigation";
import { cutMarks, shownPageSize } from "../workspace/selectors";
import { selectedIndex, selectMark } from "../workspace/selection";
import { useTab, useWorkspace } from "../workspace/useWorkspace";

export function GridView({ renderer }: { renderer: ThumbnailRenderer }) {
  const ws = useWorkspace();
  const plan = useTab((s) => s.lists.pages);
  const documents = useTab((s) => s.documents);
  const selection = useTab((s) => s.selection);
  const pendingSignature = useTab((s) => s.pendingSignature);
  const cuts = useTab(cutMarks);
  const revisions = useTab((s) => s.revisions);
  return (
    <PageGrid
      plan={plan}
      documents={documents}
      renderer={renderer}
      selection={selection}
      onSelectionChange={ws.selectPages}
      onReorder={ws.reorder}
      pendingSignature={pendingSignature}
      onPlaceStamp={tabSignatures(ws).place}
      cuts={cutsSet(cuts)}
      onToggleCut={ws.toggleCut}
      onOpenPage={ws.openPage}
      revisions={revisions}
      renderStamps={renderStamps}
      initialScrollTop={ws.store.get().gridScroll}
      onScrollTop={(top) => ws.store.dispatch(rememberGridScroll, top)}
    />
  );
}

// One function for every render, so the grid's cells are not drawn again for nothing.
const renderStamps = (position: number, paper: { width: number; height: number }) => (
  <GridStamps position={position} paper={paper} />
);

// Typed text is retyped in the page view's popup, which the grid has not.
const ignore = () => undefined;

type GridStampsProps = { position: number; paper: { width: number; height: number } };

/**
 * The stamps (signatures, typed text, the watermark) of the page at
 * `position`, over its grid picture. A page without any holds one
 * subscription to the tab, not all that the stamps need: cells come and go
 * on every row the grid scrolls past, and every change of the tab asks each
 * subscription again.
 */
function GridStamps(props: GridStampsProps) {
  const any = useTab((s) => {
    const key = s.lists.pages[props.position]?.key;
    return key !== undefined && stampedPages(s.lists.stamps).has(key);
  });
  return any ? <PageStamps {...props} /> : null;
}

function PageStamps({ position, paper }: GridStampsProps) {
  const ws = useWorkspace();
  const actions = tabSignatures(ws);
  const planned = useTab((s) => s.lists.pages[position]);
  const stamps = useTab((s) => s.lists.stamps);
  const signatures = useTab((s) => s.signatures);
  const selected = useTab((s) => selectedIndex(s.selected, "stamp"));
  const known = useTab((s) => (planned ? s.documents.get(planned.source)?.pages[planned.pageIndex] : undefined));
  const shownWidth = useTab((s) => shownPageSize(s, position).width);
  const shownHeight = useTab((s) => shownPageSize(s, position).height);
  const shown = useMemo(() => ({ width: shownWidth, height: shownHeight }), [shownWidth, shownHeight]);
  const watermark = useTab((s) => s.watermark?.signature);
  // The watermark covers most of every page: it lets presses through, so pages stay draggable by their paper.
  const [placed, covering] = useMemo(() => {
    const own: Array<readonly [PlacedStamp, number]> = [];
    const over: Array<readonly [PlacedStamp, number]> = [];
    stamps.forEach((stamp, index) => {
      if (stamp.pageKey === planned?.key) (stamp.signature === watermark ? over : own).push([stamp, index]);
    });
    return [own, over];
  }, [stamps, planned, watermark]);
  if (!planned || !known || placed.length + covering.length === 0) return null;
  const layer = (list: typeof placed, editable: boolean) => (
    <StampLayer
      stamps={list}
      signatures={signatures}
      paper={paper}
      shown={shown}
      selected={selected}
      tool={null}
      editable={editable}
      onSelect={(index) => ws.store.dispatch(selectMark, { kind: "stamp", index })}
      onMove={actions.moveStamp}
      onResize={actions.resizeStamp}
      onEditText={ignore}
    />
  );
  return (
    <>
      {covering.length > 0 && layer(covering, false)}
      {placed.length > 0 && layer(placed, true)}
    </>
  );
}

const stamped = new WeakMap<readonly PlacedStamp[], Set<number>>();
/** The page keys that carry a stamp, once per list of stamps. */
function stampedPages(stamps: readonly PlacedStamp[]): Set<number> {
  let keys = stamped.get(stamps);
  if (!keys) stamped.set(stamps, (keys = new Set(stamps.map((stamp) => stamp.pageKey))));
  return keys;
}

const cache = new WeakMap<readonly number[], Set<number>>();
function cutsSet(positions: readonly number[]): Set<number> {
  let set = cache.get(positions);
  if (!set) cache.set(positions, (set = new Set(positions)));
  return set;
}
