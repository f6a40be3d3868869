// The mark layers of one page of a tab, for the page view's layer slot.
import type { PageLayerContext } from "../view/pageItemProps";
import type { Store } from "../shared/store";
import { useStore } from "../shared/store";
import { onPosition } from "../workspace/model";
import type { WorkspaceState } from "../workspace/state";
import { AnnotationLayer, type LayerAnnotation } from "./layers/AnnotationLayer";
import { moveAnnotation, selectAnnotation } from "./markActions";

export function PageMarkLayers({ context, store }: { context: PageLayerContext; store: Store<WorkspaceState> }) {
  const annotations = useStore(store, (s) => s.annotations);
  const pages = useStore(store, (s) => s.lists.pages);
  const selected = useStore(store, (s) => s.selectedAnnotation);
  const tool = useStore(store, (s) => s.tool);
  const mode = useStore(store, (s) => s.mode);
  const onPage: Array<readonly [LayerAnnotation, number]> = [];
  annotations.forEach((a, i) => {
    if (onPosition(pages, context.index, a)) onPage.push([a, i]);
  });
  if (onPage.length === 0) return null;
  return (
    <AnnotationLayer
      annotations={onPage}
      paper={context.paper}
      selected={selected}
      tool={tool}
      editable={mode === "annotate"}
      onSelect={(index) => store.dispatch(selectAnnotation, index)}
      onMove={(index, x, y) => store.dispatch(moveAnnotation, { index, x, y })}
    />
  );
}
