// The data a tab fetches beside its pages, as pure actions `(state, payload)
// -> state`: the first document's signatures and outline, every document's form fields
// when something needs them, the fonts of edit mode, the installed fonts,
// and the page last read in a document. The side-data watcher dispatches
// them with the answers.
import type { DocumentFont, FontRepertoire, SystemFont } from "../engine/wire";
import { message, type Message } from "../i18n";
import { closeFormPanel } from "./frame";
import { formKey, setError, showPage, type ListedField, type WorkspaceState } from "./state";

type DocumentData = Pick<WorkspaceState, "docSignatures" | "outline">;

/** The documents changed: the first one's outline is asked again and not known until it answers. */
export const documentDataAsked = (state: WorkspaceState): WorkspaceState =>
  state.outlineKnown ? { ...state, outlineKnown: false } : state;

/** The first document's outline could not be read: it has none to show. */
export const documentDataFailed = (state: WorkspaceState): WorkspaceState => ({
  ...state,
  outline: [],
  outlineKnown: true,
});

/** The tab holds no document: nothing of one is listed. */
export const documentDataCleared = (state: WorkspaceState): WorkspaceState => ({
  ...state,
  fields: [],
  fieldsOf: null,
  docSignatures: [],
  outline: [],
  outlineKnown: false,
  documentFonts: [],
});

/** The first document's signatures and outline as it answered them. */
export const documentDataLoaded = (state: WorkspaceState, data: DocumentData): WorkspaceState => ({
  ...state,
  ...data,
  outlineKnown: true,
});

/** The fields of the documents `key` names (`formKey`), kept while the tab holds just those documents. */
export function formListed(
  state: WorkspaceState,
  { key, fields }: { key: string; fields: readonly ListedField[] },
): WorkspaceState {
  if (formKey(state) !== key) return state;
  return { ...state, fields, fieldsOf: key };
}

/** Other documents: the fields listed for the ones before no longer hold. */
export const formForgotten = (state: WorkspaceState): WorkspaceState =>
  state.fieldsOf === null || formKey(state) === state.fieldsOf ? state : { ...state, fields: [], fieldsOf: null };

/** The form could not be listed: the panel waiting for it closes and the failure shows. */
export const formListingFailed = (state: WorkspaceState, error: Message): WorkspaceState =>
  setError(closeFormPanel(state), error);

/** Another first document: the fonts read from the one before no longer hold. */
export const documentFontsCleared = (state: WorkspaceState): WorkspaceState =>
  state.documentFonts.length === 0 ? state : { ...state, documentFonts: [] };

export const documentFontsLoaded = (state: WorkspaceState, documentFonts: readonly DocumentFont[]): WorkspaceState => ({
  ...state,
  documentFonts,
});

export const repertoireLoaded = (state: WorkspaceState, repertoire: FontRepertoire): WorkspaceState => ({
  ...state,
  repertoire,
});

export const systemFontsLoaded = (state: WorkspaceState, systemFonts: readonly SystemFont[]): WorkspaceState => ({
  ...state,
  systemFonts,
});

/**
 * Other documents are held: the page view's scroll memory is theirs no
 * longer, and the page last read in this document (`page`, null when none
 * is kept) becomes current when the plan still has it and it is not the
 * first, with the status saying so.
 */
export function placeRecalled(state: WorkspaceState, { page }: { page: number | null }) {
  const forgot = state.scrollMemo === null ? state : { ...state, scrollMemo: null };
  if (page === null || page <= 0 || page >= state.lists.pages.length) return forgot;
  return { ...showPage(forgot, page), status: message("Вернулись на страницу {page}", { page: page + 1 }) };
}
