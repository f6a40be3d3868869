// Data a tab fetches whenever its documents (or mode) change: the first
// document's form fields, digital signatures, outline and fonts, the font
// repertoire in edit mode, the installed fonts once per engine; and the page
// last read in a document. Every answer whose trigger changed again before
// it came is dropped; failures keep what was there.
import { fill } from "../i18n";
import type { Ctx } from "./context";
import type { WorkspaceEngine } from "./ports";
import type { WorkspaceState } from "./state";

const FONT_PAGES = 50;

/** The key a document's last page is kept under: label and size, only while one document is open. */
function memoryKey(state: WorkspaceState): string | null {
  if (state.documents.size !== 1) return null;
  const [info] = state.documents.values();
  return `${info.label}:${info.byteLen}`;
}

export type SideData = {
  /** Starts watching (again); does nothing while watching. */
  start(): void;
  stop(): void;
  engineChanged(engine: WorkspaceEngine | null | undefined): void;
};

export function watchSideData(ctx: Ctx): SideData {
  const { get, set } = ctx;
  let documents: WorkspaceState["documents"] | null = null;
  let mode: WorkspaceState["mode"] | null = null;
  let current = -1;
  let remembered: string | null = null;
  let generation = 0;
  let repertoireGeneration = 0;
  let fontsEngine: WorkspaceEngine | null = null;

  const firstHandle = (state: WorkspaceState) => {
    const first = state.documents.keys().next();
    return first.done ? undefined : state.handles.get(first.value);
  };

  function documentsChanged(state: WorkspaceState) {
    const mine = ++generation;
    const handle = firstHandle(state);
    if (!handle) {
      set((s) => ({ ...s, fields: [], docSignatures: [], outline: [], documentFonts: [] }));
    } else {
      Promise.all([handle.formFields(), handle.signatures(), handle.outline()]).then(
        ([fields, docSignatures, outline]) =>
          mine === generation && set((s) => ({ ...s, fields, docSignatures, outline })),
        () => undefined,
      );
      handle.documentFonts(Math.min(FONT_PAGES, handle.info.pageCount)).then(
        (documentFonts) => mine === generation && set((s) => ({ ...s, documentFonts })),
        () => undefined,
      );
    }
    const key = memoryKey(state);
    if (key !== remembered) {
      remembered = key;
      // After the operation that changed the documents has said its own status.
      queueMicrotask(() => {
        if (mine !== generation) return;
        set((s) => ({ ...s, scrollMemo: null }));
        const stored = key === null ? null : (ctx.deps().placeFor?.(key) ?? null);
        const count = get().lists.pages.length;
        if (stored !== null && stored > 0 && stored < count) {
          set((s) => ({
            ...s,
            current: stored,
            status: fill(ctx.t("Вернулись на страницу {page}"), { page: stored + 1 }),
          }));
        }
      });
    }
  }

  function fetchRepertoire(state: WorkspaceState) {
    const mine = ++repertoireGeneration;
    const handle = firstHandle(state);
    if (!handle) return;
    handle.fontRepertoire(Math.min(FONT_PAGES, handle.info.pageCount)).then(
      (repertoire) => mine === repertoireGeneration && set((s) => ({ ...s, repertoire })),
      () => undefined,
    );
  }

  function check() {
    const state = get();
    const documentsMoved = state.documents !== documents;
    const modeMoved = state.mode !== mode;
    documents = state.documents;
    mode = state.mode;
    if (documentsMoved) documentsChanged(state);
    if ((documentsMoved || modeMoved) && state.mode === "edit") fetchRepertoire(get());
    if (state.current !== current) {
      current = state.current;
      if (remembered !== null && !documentsMoved) ctx.deps().savePlace?.(remembered, current);
    }
  }

  let unsubscribe: (() => void) | null = null;
  return {
    start() {
      if (unsubscribe) return;
      unsubscribe = ctx.store.subscribe(check);
      check();
    },
    stop() {
      unsubscribe?.();
      unsubscribe = null;
    },
    engineChanged(engine) {
      if (!engine || engine === fontsEngine) return;
      fontsEngine = engine;
      engine.systemFonts().then(
        (systemFonts) => fontsEngine === engine && set((s) => ({ ...s, systemFonts })),
        () => undefined,
      );
    },
  };
}
