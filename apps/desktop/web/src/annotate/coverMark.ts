// A cover drawn on a page: the white markup goes into the plan as an undo
// step at once, then the page is examined without waiting, and the status
// warns when the cover cannot take out what it hides (a scanned page, or
// text inside a nested object, as the backend's redaction check tells).
import { unturnFractions, type Rect } from "../shared/geometry";
import type { DocumentHandle } from "../engine/documentHandle";
import { select } from "../workspace/selection";
import { commitLists, setStatus, type WorkspaceState } from "../workspace/state";
import type { Store } from "../shared/store";
import { COVER_NESTED_STATUS, COVER_SCAN_STATUS, COVER_STATUS, markupRecord } from "./marks/records";

export function placeCover(state: WorkspaceState, payload: { page: number; rect: Rect }): WorkspaceState {
  const planned = state.lists.pages[payload.page];
  if (!planned) return state;
  const { rect } = payload;
  const { page: _position, ...record } = markupRecord(
    "cover",
    payload.page,
    rect.x,
    rect.y,
    rect.width,
    rect.height,
    [255, 255, 255],
  );
  const markups = [...state.lists.markups, { ...record, pageKey: planned.key }];
  const next = commitLists(state, { next: { ...state.lists, markups }, label: COVER_STATUS });
  return select(next, { kind: "markup", index: markups.length - 1 });
}

type Examiner = Pick<DocumentHandle, "pageText" | "redactionBlocked">;

/** Looks under a new cover and sets the warning status; failures are ignored (the cover stays). */
export async function examineCover(store: Store<WorkspaceState>, page: number, rect: Rect): Promise<void> {
  const state = store.get();
  const planned = state.lists.pages[page];
  const handle: Examiner | undefined = planned ? state.handles.get(planned.source) : undefined;
  if (!planned || !handle) return;
  try {
    const text = await handle.pageText(planned.pageIndex);
    if (text.length === 0) return store.dispatch(setStatus, COVER_SCAN_STATUS);
    // The check takes the rectangle on the page as the document shows it, before the plan's turn.
    const own = unturnFractions(rect, planned.rotationDeg);
    if (await handle.redactionBlocked(planned.pageIndex, own.x, own.y, own.width, own.height))
      store.dispatch(setStatus, COVER_NESTED_STATUS);
  } catch {
    // the cover is placed whatever the examination says
  }
}
