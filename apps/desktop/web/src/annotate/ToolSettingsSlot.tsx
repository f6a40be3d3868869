// The annotate settings bar fed from the tab: the selected placed mark's
// style when one is selected, else the current tool's pen.
import { selectedPlaced } from "../workspace/selection";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import { shownStyle } from "./marks/selection";
import { isCustomColor } from "./marks/palettes";
import { chooseBrush, chooseColor, chooseWidth } from "./styleActions";
import { ToolSettings } from "./ToolSettings";

export function ToolSettingsSlot() {
  const ws = useWorkspace();
  const { store } = ws;
  const tool = useTab((s) => s.tool);
  const toolColor = useTab((s) => s.toolColor);
  const brush = useTab((s) => s.brush);
  const penWidth = useTab((s) => s.penWidth);
  const placed = useTab(selectedPlaced);
  const annotations = useTab((s) => s.annotations);
  const drawings = useTab((s) => s.drawings);
  const callouts = useTab((s) => s.callouts);
  const markups = useTab((s) => s.lists.markups);
  const shown = shownStyle(placed, { annotations, drawings, callouts, markups });
  const shownTool = shown?.tool ?? null;
  const shownColor = shown?.color ?? null;
  const shownWidth = shown?.width;

  const barTool = shownTool ?? tool;
  const color = shownColor ?? toolColor;
  return (
    <ToolSettings
      tool={barTool}
      editingPlaced={shownTool !== null}
      color={color}
      custom={barTool !== null && isCustomColor(barTool, color)}
      onColor={(c) => store.dispatch(chooseColor, c)}
      brush={brush}
      onBrush={(id) => store.dispatch(chooseBrush, id)}
      penWidth={shownWidth ?? penWidth}
      onPenWidth={(w) => store.dispatch(chooseWidth, w)}
    />
  );
}
