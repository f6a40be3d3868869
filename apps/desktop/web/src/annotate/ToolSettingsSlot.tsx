// The annotate settings bar fed from the tab: the selected placed mark's
// style when one is selected, else the current tool's pen.
import { useEffect } from "react";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import { shownStyle } from "./marks/selection";
import { isCustomColor } from "./marks/palettes";
import { chooseBrush, chooseColor, chooseWidth, colorForTool, toolColors } from "./styleActions";
import { ToolSettings } from "./ToolSettings";

export function ToolSettingsSlot() {
  const ws = useWorkspace();
  const { store } = ws;
  const tool = useTab((s) => s.tool);
  const toolColor = useTab((s) => s.toolColor);
  const brush = useTab((s) => s.brush);
  const penWidth = useTab((s) => s.penWidth);
  const selectedAnnotation = useTab((s) => s.selectedAnnotation);
  const selectedDrawing = useTab((s) => s.selectedDrawing);
  const selectedCallout = useTab((s) => s.selectedCallout);
  const selectedMarkup = useTab((s) => s.selectedMarkup);
  const annotations = useTab((s) => s.annotations);
  const drawings = useTab((s) => s.drawings);
  const callouts = useTab((s) => s.callouts);
  const markups = useTab((s) => s.lists.markups);
  const shown = shownStyle(
    { selectedAnnotation, selectedDrawing, selectedCallout, selectedMarkup, selectedStamp: null },
    { annotations, drawings, callouts, markups },
  );
  const shownTool = shown?.tool ?? null;
  const shownColor = shown?.color ?? null;
  const shownWidth = shown?.width;

  useEffect(() => {
    store.dispatch(colorForTool, { colors: toolColors(store) });
  }, [tool, store]);

  const barTool = shownTool ?? tool;
  const color = shownColor ?? toolColor;
  return (
    <ToolSettings
      tool={barTool}
      editingPlaced={shownTool !== null}
      color={color}
      custom={barTool !== null && isCustomColor(barTool, color)}
      onColor={(c) => store.dispatch(chooseColor, { color: c, tab: store })}
      brush={brush}
      onBrush={(id) => store.dispatch(chooseBrush, id)}
      penWidth={shownWidth ?? penWidth}
      onPenWidth={(w) => store.dispatch(chooseWidth, w)}
    />
  );
}
