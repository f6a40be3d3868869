// Data a tab fetches whenever its documents (or mode) change: the first
// document's form fields, digital signatures and outline, its fonts and font
// repertoire in edit mode (reading them loads pages), the installed fonts once
// per engine; and the page last read in a document. The backend answers one
// command at a time, so these go after the pictures a newly opened document
// asks for first. Every answer whose trigger changed again before it came is
// dropped; failures keep what was there.
import type { Ctx } from "./context";
import {
  documentDataCleared,
  documentDataLoaded,
  documentFontsCleared,
  documentFontsLoaded,
  placeRecalled,
  repertoireLoaded,
  systemFontsLoaded,
} from "./sideDataActions";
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
  const { get } = ctx;
  const { dispatch } = ctx.store;
  /** The documents held, by id: a summary that changes (a page's rotation read) is the same document. */
  let documents: string | null = null;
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
      dispatch(documentDataCleared);
    } else {
      dispatch(documentFontsCleared);
      const afterPictures = ctx.deps().afterPictures?.() ?? Promise.resolve();
      void afterPictures.then(() => {
        if (mine !== generation) return;
        Promise.all([handle.formFields(), handle.signatures(), handle.outline()]).then(
          ([fields, docSignatures, outline]) =>
            mine === generation && dispatch(documentDataLoaded, { fields, docSignatures, outline }),
          () => undefined,
        );
      });
    }
    const key = memoryKey(state);
    if (key !== remembered) {
      remembered = key;
      // After the operation that changed the documents has said its own status.
      queueMicrotask(() => {
        if (mine !== generation) return;
        const page = key === null ? null : (ctx.deps().placeFor?.(key) ?? null);
        dispatch(placeRecalled, { page, t: ctx.t });
      });
    }
  }

  function fetchEditFonts(state: WorkspaceState) {
    const mine = ++repertoireGeneration;
    const handle = firstHandle(state);
    if (!handle) return;
    const pages = Math.min(FONT_PAGES, handle.info.pageCount);
    handle.fontRepertoire(pages).then(
      (repertoire) => mine === repertoireGeneration && dispatch(repertoireLoaded, repertoire),
      () => undefined,
    );
    handle.documentFonts(pages).then(
      (documentFonts) => mine === repertoireGeneration && dispatch(documentFontsLoaded, documentFonts),
      () => undefined,
    );
  }

  function check() {
    const state = get();
    const held = [...state.documents.keys()].join(",");
    const documentsMoved = held !== documents;
    const modeMoved = state.mode !== mode;
    documents = held;
    mode = state.mode;
    if (documentsMoved) documentsChanged(state);
    if ((documentsMoved || modeMoved) && state.mode === "edit") fetchEditFonts(get());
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
      // Only edit mode lists them: they wait for the first pictures too.
      const afterPictures = ctx.deps().afterPictures?.() ?? Promise.resolve();
      void afterPictures.then(() => {
        if (fontsEngine !== engine) return;
        engine.systemFonts().then(
          (systemFonts) => fontsEngine === engine && dispatch(systemFontsLoaded, systemFonts),
          () => undefined,
        );
      });
    },
  };
}
