// Data a tab fetches whenever its documents (or mode) change: the first
// document's digital signatures and outline, its fonts and font repertoire
// in edit mode (reading them loads pages), the installed fonts once per
// engine; and the page last read in a document. The backend answers one
// command at a time, so these go after the pictures a newly opened document
// asks for first. Every answer whose trigger changed again before it came is
// dropped; failures keep what was there.
//
// The first document's form fields are listed only when something needs
// them: the form panel opens, or saving has answers to place. The engine
// builds its whole form to list it, seconds for a form of tens of thousands
// of fields, and answers nothing else meanwhile.
import type { FormFieldInfo } from "../engine/wire";
import type { Ctx } from "./context";
import {
  documentDataAsked,
  documentDataCleared,
  documentDataFailed,
  documentDataLoaded,
  documentFontsCleared,
  documentFontsLoaded,
  formForgotten,
  formListed,
  formListingFailed,
  placeRecalled,
  repertoireLoaded,
  systemFontsLoaded,
} from "./sideDataActions";
import type { WorkspaceEngine } from "./ports";
import { listedFields } from "./selectors";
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
  /**
   * The first document's form fields, listed once per document (callers
   * while it runs share the listing); rejects when listing fails.
   */
  formFields(): Promise<readonly FormFieldInfo[]>;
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
  /** The listing on its way, for the document it lists. */
  let listing: { source: number; fields: Promise<readonly FormFieldInfo[]> } | null = null;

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
      dispatch(formForgotten);
      dispatch(documentFontsCleared);
      dispatch(documentDataAsked);
      const afterPictures = ctx.deps().afterPictures?.() ?? Promise.resolve();
      void afterPictures.then(() => {
        if (mine !== generation) return;
        Promise.all([handle.signatures(), handle.outline()]).then(
          ([docSignatures, outline]) => mine === generation && dispatch(documentDataLoaded, { docSignatures, outline }),
          () => mine === generation && dispatch(documentDataFailed),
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
        dispatch(placeRecalled, { page });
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

  function formFields(): Promise<readonly FormFieldInfo[]> {
    const state = get();
    const first = state.documents.keys().next();
    if (first.done) return Promise.resolve([]);
    const source = first.value;
    if (state.fieldsOf === source) return Promise.resolve(state.fields);
    if (listing?.source === source) return listing.fields;
    const handle = state.handles.get(source);
    if (!handle) return Promise.resolve([]);
    const fields = handle.formFields();
    const mine = { source, fields };
    listing = mine;
    const done = () => {
      if (listing === mine) listing = null;
    };
    fields.then(
      (answer) => {
        done();
        dispatch(formListed, { source, fields: answer });
      },
      (thrown: unknown) => {
        done();
        if (get().documents.keys().next().value === source) dispatch(formListingFailed, ctx.errorLine(thrown));
      },
    );
    return fields;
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
    // The open form panel waits for the fields (a failure closes it).
    if (state.frame.formPanel && listedFields(state) === null) formFields().catch(() => undefined);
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
    formFields,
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
