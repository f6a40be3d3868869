// The side column's marks list fed from the tab.
import { useMemo } from "react";
import type { IconName } from "../settings";
import { MarksPanel } from "../sidebar";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import { activeMark, pickMark, tabMarks } from "./notesActions";

export function MarksSlot() {
  const { store } = useWorkspace();
  const annotations = useTab((s) => s.annotations);
  const callouts = useTab((s) => s.callouts);
  const drawings = useTab((s) => s.drawings);
  const lists = useTab((s) => s.lists);
  const selectedAnnotation = useTab((s) => s.selectedAnnotation);
  const selectedCallout = useTab((s) => s.selectedCallout);
  const selectedMarkup = useTab((s) => s.selectedMarkup);
  const selectedDrawing = useTab((s) => s.selectedDrawing);
  const items = useMemo(
    () =>
      tabMarks({ annotations, callouts, drawings, lists }).map((item) => ({ ...item, icon: item.icon as IconName })),
    [annotations, callouts, drawings, lists],
  );
  return (
    <MarksPanel
      items={items}
      active={activeMark({ selectedAnnotation, selectedCallout, selectedMarkup, selectedDrawing, selectedStamp: null })}
      onPick={(item) => store.dispatch(pickMark, item)}
    />
  );
}
