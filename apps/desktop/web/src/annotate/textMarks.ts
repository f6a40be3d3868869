// What the text popup makes with the note and callout tools: a note at the
// clicked point, or a callout box beside it with an arrow to it. Both go
// straight into their lists (no history entry) and become the selection;
// the tool is switched off and the popup closes.
import { sourceAt } from "../workspace/model";
import type { WorkspaceState } from "../workspace/state";
import { toolById } from "../workspace/tools";
import { unturnedMark } from "../workspace/turnedMarks";
import { newCallout, noteRecord } from "./marks/records";

export type TextSubmit = {
  text: string;
  /** The page's shown size in points, for the callout's height. */
  shownPt?: { width: number; height: number } | null;
};

/** Whether the text popup of this tool is finished here (a note or a callout; typed text becomes a stamp). */
export const makesTextMark = (tool: string | null) => {
  const makes = toolById(tool)?.makes;
  return makes === "note" || makes === "callout";
};

export function submitTextMark(state: WorkspaceState, payload: TextSubmit): WorkspaceState {
  const draft = state.textDraft;
  if (!draft || !makesTextMark(state.tool)) return state;
  const closed = { ...state, textDraft: null };
  const source = sourceAt(state.lists.pages, draft.page);
  if (!source) return closed;
  // Made on the page as shown; kept unturned, as every annotation and callout.
  const turn = state.lists.pages[draft.page].rotationDeg;
  if (toolById(state.tool)?.makes === "callout") {
    if (payload.text.trim() === "") return closed;
    const {
      page: _p,
      tip,
      ...box
    } = newCallout(draft.page, draft.x, draft.y, payload.text, state.toolColor, payload.shownPt);
    const callouts = [...state.callouts, { ...unturnedMark({ ...box, tip }, turn), ...source }];
    return {
      ...closed,
      callouts,
      selected: { kind: "callout", index: callouts.length - 1 },
      tool: null,
      dirty: true,
      status: "Выноска поставлена",
    };
  }
  const { page: _p, ...note } = noteRecord(draft.page, draft.x, draft.y, state.toolColor, payload.text);
  const annotations = [...state.annotations, { ...unturnedMark(note, turn), ...source }];
  return {
    ...closed,
    annotations,
    selected: { kind: "annotation", index: annotations.length - 1 },
    tool: null,
    dirty: true,
    status: "Записка оставлена",
  };
}
