// The mark layers of one page of a tab, for the page view's layer slot:
// drawings at the bottom, then covers, then annotations on top, so the
// smallest marks stay clickable over the larger ones.
import type { PageLayerContext } from "../view/pageItemProps";
import type { Store } from "../shared/store";
import { useStore } from "../shared/store";
import { onPosition } from "../workspace/model";
import type { WorkspaceState } from "../workspace/state";
import { brushById } from "./ink/ink";
import { AnnotationLayer, MarkupLayer, type LayerAnnotation, type LayerMarkup } from "./layers/AnnotationLayer";
import { InkLayer, type LayerDrawing } from "./layers/InkLayer";
import { addStroke, moveAnnotation, moveDrawing, moveMarkup, selectAnnotation, selectDrawing, selectMarkup } from "./markActions";

export function PageMarkLayers({ context, store }: { context: PageLayerContext; store: Store<WorkspaceState> }) {
  const annotations = useStore(store, (s) => s.annotations);
  const drawings = useStore(store, (s) => s.drawings);
  const lists = useStore(store, (s) => s.lists);
  const selected = useStore(store, (s) => s.selectedAnnotation);
  const selectedDrawing = useStore(store, (s) => s.selectedDrawing);
  const selectedMarkup = useStore(store, (s) => s.selectedMarkup);
  const tool = useStore(store, (s) => s.tool);
  const mode = useStore(store, (s) => s.mode);
  const toolColor = useStore(store, (s) => s.toolColor);
  const brush = useStore(store, (s) => s.brush);
  const penWidth = useStore(store, (s) => s.penWidth);
  const { pages } = lists;
  const editable = mode === "annotate";

  const annotationsHere: Array<readonly [LayerAnnotation, number]> = [];
  annotations.forEach((a, i) => {
    if (onPosition(pages, context.index, a)) annotationsHere.push([a, i]);
  });
  const drawingsHere: Array<readonly [LayerDrawing, number]> = [];
  drawings.forEach((d, i) => {
    if (onPosition(pages, context.index, d)) drawingsHere.push([d, i]);
  });
  const key = pages[context.index]?.key;
  const markupsHere: Array<readonly [LayerMarkup, number]> = [];
  lists.markups.forEach((m, i) => {
    if (m.pageKey === key) markupsHere.push([m, i]);
  });
  const drawing = editable && tool === "draw";
  const pen = brushById(brush);

  return (
    <>
      {(drawing || drawingsHere.length > 0) && (
        <InkLayer
          drawings={drawingsHere}
          paper={context.paper}
          scale={context.scale}
          selected={selectedDrawing}
          tool={tool}
          editable={editable}
          activeColor={toolColor}
          activeWidth={penWidth}
          activeOpacity={pen.opacity}
          passes={pen.passes}
          onSelect={(index) => store.dispatch(selectDrawing, index)}
          onMove={(index, dx, dy) => store.dispatch(moveDrawing, { index, dx, dy })}
          onStroke={drawing ? (stroke) => store.dispatch(addStroke, { page: context.index, stroke }) : undefined}
        />
      )}
      {markupsHere.length > 0 && (
        <MarkupLayer
          markups={markupsHere}
          paper={context.paper}
          selected={selectedMarkup}
          tool={tool}
          editable={editable}
          onSelect={(index) => store.dispatch(selectMarkup, index)}
          onMove={(index, x, y) => store.dispatch(moveMarkup, { index, x, y })}
        />
      )}
      {annotationsHere.length > 0 && (
        <AnnotationLayer
          annotations={annotationsHere}
          paper={context.paper}
          selected={selected}
          tool={tool}
          editable={editable}
          onSelect={(index) => store.dispatch(selectAnnotation, index)}
          onMove={(index, x, y) => store.dispatch(moveAnnotation, { index, x, y })}
        />
      )}
    </>
  );
}
