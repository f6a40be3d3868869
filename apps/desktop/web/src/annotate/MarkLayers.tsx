// The mark layers of one page of a tab, for the page view's layer slot:
// drawings at the bottom, then covers, annotations and callouts on top, so
// the smallest marks stay clickable over the larger ones. Annotations,
// drawings and callouts are kept unturned: they are shown turned as the page
// is, and what the layers report on the shown page is turned back.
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
import { turnMark, unturnedMark } from "../workspace/turnedMarks";
import { normalizeDeg, unrotateDelta } from "../shared/geometry";
import type { PageCallout } from "../workspace/model";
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
  const turn = pages[context.index]?.rotationDeg ?? 0;

  const annotationsHere: Array<readonly [LayerAnnotation, number]> = [];
  annotations.forEach((a, i) => {
    if (onPosition(pages, context.index, a)) annotationsHere.push([turnMark(a, turn), i]);
  });
  const drawingsHere: Array<readonly [LayerDrawing, number]> = [];
  drawings.forEach((d, i) => {
    if (onPosition(pages, context.index, d)) drawingsHere.push([turnMark(d, turn), i]);
  });
  const calloutsHere: Array<readonly [LayerCallout, number]> = [];
  callouts.forEach((c, i) => {
    if (onPosition(pages, context.index, c)) calloutsHere.push([turnMark(c, turn), i]);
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
          onMove={(index, dx, dy) => store.dispatch(moveDrawing, { index, ...unrotateDelta(dx, dy, turn) })}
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
          turn={normalizeDeg(context.theta)}
          selected={selected}
          tool={tool}
          editable={editable}
          onSelect={(index) => store.dispatch(selectMark, { kind: "annotation", index })}
          onMove={(index, x, y) => {
            const kept = store.get().annotations[index];
            if (!kept) return;
            const moved = unturnedMark({ ...turnMark(kept, turn), x, y }, turn);
            store.dispatch(moveAnnotation, { index, x: moved.x, y: moved.y });
          }}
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
          onChange={(index, patch) => {
            const kept = store.get().callouts[index];
            if (!kept) return;
            const { x, y, width, height, tip, contents } = unturnedMark({ ...turnMark(kept, turn), ...patch }, turn);
            const changed: Partial<PageCallout> = { x, y, width, height, tip, contents };
            store.dispatch(changeCallout, { index, patch: changed });
          }}
          onRemove={(index) => store.dispatch(removeCallout, { index })}
        />
      )}
    </>
  );
}
