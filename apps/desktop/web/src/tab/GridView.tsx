// Pages mode: the page grid fed from the tab's state.
import { useMemo } from "react";
import { PageGrid, type ThumbnailRenderer } from "../sidebar";
import { StampLayer } from "../signatures/StampLayer";
import type { PlacedStamp } from "../workspace/model";
import { rememberGridScroll } from "../workspace/navigation";
import { cutMarks } from "../workspace/selectors";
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
      onPlaceStamp={ignore}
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

const ignore = () => undefined;

/** The stamps (signatures, typed text, the watermark) of the page at `position`, shown over its grid picture. */
function GridStamps({ position, paper }: { position: number; paper: { width: number; height: number } }) {
  const planned = useTab((s) => s.lists.pages[position]);
  const stamps = useTab((s) => s.lists.stamps);
  const signatures = useTab((s) => s.signatures);
  const size = useTab((s) => (planned ? s.documents.get(planned.source)?.pages[planned.pageIndex] : undefined));
  const here = useMemo(() => {
    const out: Array<readonly [PlacedStamp, number]> = [];
    stamps.forEach((stamp, index) => {
      if (stamp.pageKey === planned?.key) out.push([stamp, index]);
    });
    return out;
  }, [stamps, planned]);
  if (!planned || !size || here.length === 0) return null;
  const sideways = planned.rotationDeg % 180 !== 0;
  const shown = sideways
    ? { width: size.heightPt, height: size.widthPt }
    : { width: size.widthPt, height: size.heightPt };
  return (
    <StampLayer
      stamps={here}
      signatures={signatures}
      paper={paper}
      shown={shown}
      selected={null}
      tool={null}
      editable={false}
      onSelect={ignore}
      onMove={ignore}
      onResize={ignore}
      onEditText={ignore}
    />
  );
}

const cache = new WeakMap<readonly number[], Set<number>>();
function cutsSet(positions: readonly number[]): Set<number> {
  let set = cache.get(positions);
  if (!set) cache.set(positions, (set = new Set(positions)));
  return set;
}
