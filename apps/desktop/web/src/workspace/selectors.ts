// Readings of a tab's state for the frame, the page view and the panels.
// Each takes the state (and what else it needs) and changes nothing.
import type { Translate } from "../i18n";
import { fill } from "../i18n";
import {
  cutPositions,
  markupsWithPositions,
  onPosition,
  positionsByKey,
  sourcePageId,
  stampsWithPositions,
  type Drawing,
  type PageAnnotation,
} from "./model";
import { turnedSize } from "../shared/geometry";
import { fileName, formKey, type ListedField, type WorkspaceState } from "./state";

/** The window title in the interface language: "• " while unsaved, the first document, how many more. */
export function tabTitle(state: WorkspaceState, t: Translate): string {
  const first = state.documents.values().next();
  if (first.done) {
    // A tab asking for a password is named after that file; a file that did not open names nothing.
    return state.passwordPrompt ? `${fileName(state.passwordPrompt.input)} — TavorinPDF` : "TavorinPDF";
  }
  const more = state.documents.size > 1 ? fill(t(" и ещё {n}"), { n: state.documents.size - 1 }) : "";
  return (state.dirty ? "• " : "") + first.value.label + more + " — TavorinPDF";
}

/**
 * Whether document `source` has form fields: the listing's answer once its
 * form is listed, else what opening it told (it has a form).
 */
export function documentHasForm(state: WorkspaceState, source: number): boolean {
  if (state.documents.has(source) && state.fieldsOf === formKey(state)) {
    return state.fields.some((field) => field.source === source);
  }
  return state.documents.get(source)?.hasForm ?? false;
}

/** Whether any document of the tab has form fields (see `documentHasForm`). */
export function tabHasForm(state: WorkspaceState): boolean {
  for (const source of state.documents.keys()) if (documentHasForm(state, source)) return true;
  return false;
}

/** Every document's form fields, or null while they are not listed. */
export function listedFields(state: WorkspaceState): readonly ListedField[] | null {
  return state.documents.size > 0 && state.fieldsOf === formKey(state) ? state.fields : null;
}

/** The notice about the first document's digital signatures (shown outside reading mode until dismissed). */
export function signatureNotice(state: WorkspaceState, t: Translate): string | null {
  const n = state.docSignatures.length;
  if (n === 0) return null;
  const head =
    n === 1
      ? t("Документ подписан электронной подписью.")
      : fill(t("Документ подписан электронной подписью ({n})."), { n });
  return (
    head +
    " " +
    t(
      "Любая правка её сломает: подпись заверяет байты файла, и правка их меняет. Так устроен формат — это не особенность программы. Смотреть и печатать можно без опаски.",
    )
  );
}

export const pageCount = (state: WorkspaceState) => state.lists.pages.length;
export const canUndo = (state: WorkspaceState) => state.history.history.length > 0;
export const canRedo = (state: WorkspaceState) => state.history.redoList.length > 0;
/** The label of the entry undo would take back, or null. */
export const undoLabel = (state: WorkspaceState) =>
  state.history.history[state.history.history.length - 1]?.label ?? null;
/** Number of output files (cut marks + 1). */
export const fileCount = (state: WorkspaceState) => cutMarks(state).length + 1;

// Selectors that build arrays answer the same array while their inputs stay
// the same, so components reading them through useStore re-render only on change.
function byLists<R>(read: (lists: WorkspaceState["lists"]) => R): (state: WorkspaceState) => R {
  const cache = new WeakMap<WorkspaceState["lists"], R>();
  return (state) => {
    if (!cache.has(state.lists)) cache.set(state.lists, read(state.lists));
    return cache.get(state.lists)!;
  };
}
export const cutMarks = byLists(cutPositions);
/** Stamps and covers with their plan position as `page`, in list order (indices are those of the lists). */
export const stampsOnPlan = byLists(stampsWithPositions);
export const markupsOnPlan = byLists(markupsWithPositions);

/** The width and height in points of the page at a plan position as the document gives them; 595 x 842 when unknown. */
export function pageSize(state: WorkspaceState, position: number): { width: number; height: number } {
  const page = state.lists.pages[position];
  const summary = page && state.documents.get(page.source)?.pages[page.pageIndex];
  return summary ? { width: summary.widthPt, height: summary.heightPt } : { width: 595, height: 842 };
}

/** The size in points of the page at a plan position as it is shown, turned by the plan; 595 x 842 when unknown. */
export function shownPageSize(state: WorkspaceState, position: number): { width: number; height: number } {
  return turnedSize(pageSize(state, position), state.lists.pages[position]?.rotationDeg ?? 0);
}

/** The page key at a plan position (stamps and covers name their page by it). */
export const pageKeyAt = (state: WorkspaceState, position: number) => state.lists.pages[position]?.key;

/** The plan position of a page key, or -1. */
export const positionOfKey = (state: WorkspaceState, key: number) => positionsByKey(state.lists.pages).get(key) ?? -1;

type WithIndex<T> = T & { index: number };
const onPageCache = new WeakMap<object, WeakMap<object, Map<number, unknown>>>();
function onPage<T extends { source: number; pageIndex: number }>(
  state: WorkspaceState,
  items: readonly T[],
  position: number,
) {
  let byPages = onPageCache.get(items);
  if (!byPages) onPageCache.set(items, (byPages = new WeakMap()));
  let byPosition = byPages.get(state.lists.pages);
  if (!byPosition) byPages.set(state.lists.pages, (byPosition = new Map()));
  const cached = byPosition.get(position) as WithIndex<T>[] | undefined;
  if (cached) return cached;
  const out: WithIndex<T>[] = [];
  items.forEach((item, index) => {
    if (onPosition(state.lists.pages, position, item)) out.push({ ...item, index });
  });
  byPosition.set(position, out);
  return out;
}

/** Annotations and drawings shown on a plan position (every copy of their page shows them), with their list index. */
export const annotationsOn = (state: WorkspaceState, position: number): WithIndex<PageAnnotation>[] =>
  onPage(state, state.annotations, position);
export const drawingsOn = (state: WorkspaceState, position: number): WithIndex<Drawing>[] =>
  onPage(state, state.drawings, position);

const keyAt = (state: WorkspaceState, position: number) => {
  const page = state.lists.pages[position];
  return page ? sourcePageId(page) : "";
};
const EMPTY_SET: ReadonlySet<number> = new Set();

/** The stored object list of the page at a plan position (undefined until asked for). */
export const objectsAt = (state: WorkspaceState, position: number) => state.objects.get(keyAt(state, position));
/** Object indices hidden by live edits on the page at a plan position. */
export const hiddenAt = (state: WorkspaceState, position: number) =>
  state.hiddenObjects.get(keyAt(state, position)) ?? EMPTY_SET;
