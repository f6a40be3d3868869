// Pages mode: the page grid fed from the tab's state.
import { PageGrid, type ThumbnailRenderer } from "../sidebar";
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
      onPlaceStamp={() => undefined}
      cuts={cutsSet(cuts)}
      onToggleCut={ws.toggleCut}
      onOpenPage={ws.openPage}
      revisions={revisions}
    />
  );
}

const cache = new WeakMap<readonly number[], Set<number>>();
function cutsSet(positions: readonly number[]): Set<number> {
  let set = cache.get(positions);
  if (!set) cache.set(positions, (set = new Set(positions)));
  return set;
}
