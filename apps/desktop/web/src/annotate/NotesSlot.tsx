// The notes panel in a tab, while the header's notes toggle has it open.
import { useMemo } from "react";
import { closeNotes } from "../workspace/frame";
import { useFrame, useTab, useWorkspace } from "../workspace/useWorkspace";
import { CommentsPanel } from "./CommentsPanel";
import { activeNote, editNote, pickNote, removeNote, tabNotes } from "./notesActions";

export function NotesSlot() {
  const open = useFrame((s) => s.notesOpen);
  return open ? <OpenNotes /> : null;
}

function OpenNotes() {
  const { store } = useWorkspace();
  const annotations = useTab((s) => s.annotations);
  const callouts = useTab((s) => s.callouts);
  const lists = useTab((s) => s.lists);
  const selected = useTab((s) => s.selected);
  const items = useMemo(() => tabNotes({ annotations, callouts, lists }), [annotations, callouts, lists]);
  return (
    <div className="comments-wrap">
      <CommentsPanel
        items={items}
        active={activeNote(selected)}
        onPick={(item) => store.dispatch(pickNote, item)}
        onEdit={(item, text) => store.dispatch(editNote, { item, text })}
        onRemove={(item) => store.dispatch(removeNote, { item })}
        onClose={() => store.dispatch(closeNotes)}
      />
    </div>
  );
}
