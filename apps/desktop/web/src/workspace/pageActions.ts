// Pages-mode changes of the tab as pure actions `(state, payload) -> state`:
// the page selection, opening a page, numbering, crop, the watermark's
// settings and picture, and form answers. The pages-mode operations dispatch
// them.
import type { Message } from "../i18n";
import type { Crop, FieldFill, Numbering } from "../engine/editPlan";
import { goToPage } from "./navigation";
import type { Watermark } from "./pageSettings";
import { transformLists, type PageTransform } from "./planLists";
import { commitLists, setModeAction, type SignatureEntry, type WorkspaceState } from "./state";
import { turnKeyedMarks, type TurnSizes } from "./turnedMarks";

/** The grid's selection of pages (plan positions). */
export const selectPages = (state: WorkspaceState, selection: Iterable<number>): WorkspaceState => ({
  ...state,
  selection: new Set(selection),
});

/** The grid opens a page: back to reading, on that page. */
export const openPageInReader = (state: WorkspaceState, position: number): WorkspaceState =>
  goToPage(setModeAction(state, "reader"), position);

/** After a page operation a selected mark may name another page: only an object of edit mode stays selected. */
export const keepObjectSelection = (state: WorkspaceState): WorkspaceState =>
  state.selected === null || state.selected.kind === "object" ? state : { ...state, selected: null };

/**
 * A page operation (`transform` of the planned pages) as one undo step:
 * stamps, covers and cut marks follow their pages (turning with them),
 * copies of a page get fresh keys from the tab's counter, and a selected
 * mark is dropped.
 */
export function pagesTransformed(
  state: WorkspaceState,
  { transform, label }: { transform: PageTransform; label?: Message },
): WorkspaceState {
  const keys = { next: state.nextKey };
  const next = turnKeyedMarks(state.lists.pages, transformLists(state.lists, transform, keys), turnSizes(state));
  return keepObjectSelection({ ...commitLists(state, { next, label }), nextKey: keys.next });
}

/** Page and picture sizes of the tab, for turning covers and stamps with their pages. */
const turnSizes = (state: WorkspaceState): TurnSizes => ({
  pageSize: (page) => {
    const size = state.documents.get(page.source)?.pages[page.pageIndex];
    return size ? { width: size.widthPt, height: size.heightPt } : { width: 595, height: 842 };
  },
  pictureSize: (signature) => state.signatures.find((entry) => entry.id === signature) ?? null,
});

/** Page numbers set or taken away, with the status line saying which. */
export const setNumbering = (
  state: WorkspaceState,
  { numbering, status }: { numbering: Numbering | null; status: Message },
): WorkspaceState => ({ ...state, numbering, dirty: true, status });

/** Crop margins set or taken away, with the status line saying which. */
export const setCrop = (
  state: WorkspaceState,
  { crop, status }: { crop: Crop | null; status: Message },
): WorkspaceState => ({ ...state, crop, dirty: true, status });

/**
 * A picture joins the tab's list of pictures as it is (the watermark's and
 * typed text's hidden). The model's own, as the watermark needs it; the
 * signatures' other actions are their folder's.
 */
export const addPicture = (state: WorkspaceState, entry: SignatureEntry): WorkspaceState => ({
  ...state,
  signatures: [...state.signatures, entry],
});

/** The watermark's settings as placed (its picture's id included), or none. */
export const setWatermark = (state: WorkspaceState, watermark: Watermark | null): WorkspaceState => ({
  ...state,
  watermark,
});

/**
 * A form field's answer, replacing any earlier answer of that field; the
 * field is named within its document (`source`), when it gives one.
 */
export const answerField = (state: WorkspaceState, { name, value, source }: FieldFill) => ({
  ...state,
  fills: [
    ...state.fills.filter((fill) => fill.name !== name || fill.source !== source),
    source === undefined ? { name, value } : { name, value, source },
  ],
  dirty: true,
});
