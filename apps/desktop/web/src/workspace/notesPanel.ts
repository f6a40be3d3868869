// The notes panel's toggle: the panel floats over the pages, so opening it
// from the page grid goes to reading first.
import { toggleNotes } from "./frame";
import { readingStageFor, type WorkspaceState } from "./state";

export const toggleNotesPanel = (state: WorkspaceState): WorkspaceState =>
  toggleNotes(state.frame.notesOpen ? state : readingStageFor(state));
