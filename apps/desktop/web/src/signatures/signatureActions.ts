// The tab's signature and stamp changes as pure actions `(state, payload) ->
// state`: the list of pictures, the chosen signature, placed and typed stamps
// and their popup. The signature operations dispatch them around the engine's
// answers.
import type { Message } from "../i18n";
import { addPicture } from "../workspace/pageActions";
import { shownPageSize } from "../workspace/selectors";
import { select } from "../workspace/selection";
import type { SignatureEntry, WorkspaceState } from "../workspace/state";
import { mergeLibrary } from "./signatureLibrary";
import { stampHeight } from "./stampGeometry";

/** Pictures join the tab's list (the library's saved signatures skip those it holds already). */
export const addLibrary = (state: WorkspaceState, loaded: readonly SignatureEntry[]): WorkspaceState =>
  loaded.length === 0 ? state : { ...state, signatures: mergeLibrary(state.signatures, loaded) };

/** Pictures leave the tab's list (the backend no longer holds them). */
export const dropPictures = (state: WorkspaceState, ids: readonly number[]): WorkspaceState =>
  ids.length === 0 ? state : { ...state, signatures: state.signatures.filter((entry) => !ids.includes(entry.id)) };

/** A signature is chosen for the next click on a page (null: none); choosing one puts the tool and the popup away. */
export const chooseSignature = (state: WorkspaceState, id: number | null): WorkspaceState => ({
  ...state,
  pendingSignature: id,
  ...(id !== null ? { tool: null, textDraft: null } : {}),
});

/** A signature added from a file is listed and chosen at once. */
export const signatureAdded = (state: WorkspaceState, entry: SignatureEntry): WorkspaceState =>
  chooseSignature(addPicture(state, entry), entry.id);

/** A chosen signature was placed as the stamp at `index`: it is selected and the choice is used up. */
export const signaturePlaced = (state: WorkspaceState, index: number): WorkspaceState => ({
  ...select(state, { kind: "stamp", index }),
  pendingSignature: null,
});

/** Typed text became (or rewrote) the stamp at `index`: it is selected, the popup and the tool go. */
export const textStamped = (state: WorkspaceState, index: number): WorkspaceState => ({
  ...select(state, { kind: "stamp", index }),
  textDraft: null,
  tool: null,
});

/** Typed text could not become a stamp: the failure is shown and the popup keeps what was typed. */
export const textFailed = (
  state: WorkspaceState,
  { error, value, sizePt }: { error: Message; value: string; sizePt: number },
): WorkspaceState => ({
  ...state,
  error,
  textDraft: state.textDraft ? { ...state.textDraft, value, sizePt } : null,
});

/** A stamp moved to a point of its page (fractions); the tab has changes to save. */
export function moveStamp(state: WorkspaceState, { index, x, y }: { index: number; x: number; y: number }) {
  if (!state.lists.stamps[index]) return state;
  const stamps = state.lists.stamps.map((old, i) => (i === index ? { ...old, x, y } : old));
  return { ...state, lists: { ...state.lists, stamps }, dirty: true };
}

/** A stamp sized to a width (a fraction of its page); the tab has changes to save. */
export function resizeStamp(state: WorkspaceState, { index, width }: { index: number; width: number }) {
  if (!state.lists.stamps[index]) return state;
  const stamps = state.lists.stamps.map((old, i) => (i === index ? { ...old, width } : old));
  return { ...state, lists: { ...state.lists, stamps }, dirty: true };
}

/** A typed-text stamp opens the popup with its text and size, above its top edge; other stamps change nothing. */
export function editStampText(state: WorkspaceState, index: number): WorkspaceState {
  const stamp = state.lists.stamps[index];
  const position = state.lists.pages.findIndex((page) => page.key === stamp?.pageKey);
  if (!stamp?.text || position < 0) return state;
  const entry = state.signatures.find((candidate) => candidate.id === stamp.signature);
  const height = entry ? stampHeight(stamp.width, entry, shownPageSize(state, position)) : 0;
  return {
    ...select(state, { kind: "stamp", index }),
    textDraft: {
      page: position,
      x: stamp.x,
      y: stamp.y + height,
      stamp: index,
      value: stamp.text.value,
      sizePt: stamp.text.sizePt,
      color: stamp.text.color,
    },
  };
}
