// The mark layers of one page of a tab, for the page view's layer slot:
// drawings at the bottom, then covers, annotations and callouts on top, so
// the smallest marks stay clickable over the larger ones.
import type { PageLayerContext } from "../view/pageItemProps";
import type { Store } from "../shared/store";
import { useStore } from "../shared/store";
import { onPosition } from "../workspace/model";
import type { WorkspaceState } from "../workspace/state";
import { brushById } from "./ink/ink";
import { AnnotationLayer, MarkupLayer, type LayerAnnotation, type LayerMarkup } from "./layers/AnnotationLayer";
import { InkLayer, type LayerDrawing } from "./layers/InkLayer";
import { CalloutLayer, type LayerCallout } from "./layers/CalloutLayer";
import { selectedIndex, selectMark } from "../workspace/selection";
import { toolById } from "../workspace/tools";
import { addStroke, changeCallout, moveAnnotation, moveDrawing, moveMarkup, removeCallout } from "./markActions";

export function PageMarkLayers({ context, store }: { context: PageLayerContext; store: Store<WorkspaceState> }) {
  const annotations = useStore(store, (s) => s.annotations);
  const drawings = useStore(store, (s) => s.drawings);
  const callouts = useStore(store, (s) => s.callouts);
  const selectedCallout = useStore(store, (s) => selectedIndex(s.selected, "callout"));
  const lists = useStore(store, (s) => s.lists);
  const selected = useStore(store, (s) => selectedIndex(s.selected, "annotation"));
  const selectedDrawing = useStore(store, (s) => selectedIndex(s.selected, "drawing"));
  const selectedMarkup = useStore(store, (s) => selectedIndex(s.selected, "markup"));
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
  const calloutsHere: Array<readonly [LayerCallout, number]> = [];
  callouts.forEach((c, i) => {
    if (onPosition(pages, context.index, c)) calloutsHere.push([c, i]);
  });
  const key = pages[context.index]?.key;
  const markupsHere: Array<readonly [LayerMarkup, number]> = [];
  lists.markups.forEach((m, i) => {
    if (m.pageKey === key) markupsHere.push([m, i]);
  });
  const drawing = editable && toolById(tool)?.gesture === "ink";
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
          onSelect={(index) => store.dispatch(selectMark, { kind: "drawing", index })}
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
          onSelect={(index) => store.dispatch(selectMark, { kind: "markup", index })}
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
          onSelect={(index) => store.dispatch(selectMark, { kind: "annotation", index })}
          onMove={(index, x, y) => store.dispatch(moveAnnotation, { index, x, y })}
        />
      )}
      {calloutsHere.length > 0 && (
        <CalloutLayer
          callouts={calloutsHere}
          paper={context.paper}
          scale={context.scale}
          selected={selectedCallout}
          tool={tool}
          editable={editable}
          onSelect={(index) => store.dispatch(selectMark, { kind: "callout", index })}
          onChange={(index, patch) => store.dispatch(changeCallout, { index, patch })}
          onRemove={(index) => store.dispatch(removeCallout, { index })}
        />
      )}
    </>
  );
}
