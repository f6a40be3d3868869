// The side column's marks list fed from the tab.
import { useMemo } from "react";
import type { IconName } from "../kit";
import { MarksPanel } from "../sidebar";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import { activeMark, pickMark, tabMarks } from "./notesActions";

export function MarksSlot() {
  const { store } = useWorkspace();
  const annotations = useTab((s) => s.annotations);
  const callouts = useTab((s) => s.callouts);
  const drawings = useTab((s) => s.drawings);
  const lists = useTab((s) => s.lists);
  const selected = useTab((s) => s.selected);
  const items = useMemo(
    () =>
      tabMarks({ annotations, callouts, drawings, lists }).map((item) => ({ ...item, icon: item.icon as IconName })),
    [annotations, callouts, drawings, lists],
  );
  return <MarksPanel items={items} active={activeMark(selected)} onPick={(item) => store.dispatch(pickMark, item)} />;
}
