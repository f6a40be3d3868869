// Marks by key: copying the selected cover or stamp into the tab's mark
// clipboard, pasting it onto the current page, and removing the selection.
import { copySelectedMark, pasteMark as paste, removeSelectedMark } from "../workspace/marks";
import type { FrameTools } from "./keyActions";
import type { Removal } from "./keymap";

export const copyMark = ({ ws, t }: FrameTools): void => ws.store.dispatch(copySelectedMark, t);

export const pasteMark = ({ ws, t }: FrameTools): void => ws.store.dispatch(paste, t);

export function removeMark({ ws, t }: FrameTools, what: Removal): void {
  switch (what) {
    case "mark":
      return ws.store.dispatch(removeSelectedMark, t);
    case "object":
      return void ws.hideSelected();
    case "pages":
      return ws.deleteSelection();
  }
}
