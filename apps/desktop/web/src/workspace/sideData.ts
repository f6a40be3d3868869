// Data a tab fetches whenever its documents (or mode) change: the first
// document's digital signatures and outline, its fonts and font repertoire
// in edit mode (reading them loads pages), the installed fonts once per
// engine; and the page last read in a document. The backend answers one
// command at a time, so these go after the pictures a newly opened document
// asks for first. Every answer whose trigger changed again before it came is
// dropped; failures keep what was there.
//
// Every document's form fields are listed only when something needs them:
// the form panel opens, or saving has answers to place. The engine reads
// the whole form to list it, seconds for a form of tens of thousands of
// fields, and answers nothing else meanwhile; a document's answer is kept
// for the life of the tab (ids are not reused), so merging another document
// in lists only that one.
import type { FormFieldInfo } from "../engine/wire";
import type { Ctx } from "./context";
import { joinDocumentFonts, joinRepertoires, readInPieces } from "./fontPieces";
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
import { formKey, type ListedField, type WorkspaceState } from "./state";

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
   * Every document's form fields in the tab's order, each document listed
   * once (callers while it runs share the listing); rejects when listing fails.
   */
  formFields(): Promise<readonly ListedField[]>;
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
  /** The listing on its way, for the documents it lists (`formKey`). */
  let listing: { key: string; fields: Promise<readonly ListedField[]> } | null = null;
  /** Each document's answer, by id. */
  const listedOf = new Map<number, readonly ListedField[]>();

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
    const current = () => mine === repertoireGeneration;
    readInPieces(pages, (count, first) => handle.fontRepertoire(count, first), joinRepertoires, {}, current).then(
      (repertoire) => repertoire && current() && dispatch(repertoireLoaded, repertoire),
      () => undefined,
    );
    readInPieces(pages, (count, first) => handle.documentFonts(count, first), joinDocumentFonts, [], current).then(
      (documentFonts) => documentFonts && current() && dispatch(documentFontsLoaded, documentFonts),
      () => undefined,
    );
  }

  /** The fields of document `source`, as answered before or asked now. */
  async function fieldsOf(source: number): Promise<readonly ListedField[]> {
    const known = listedOf.get(source);
    if (known) return known;
    const handle = get().handles.get(source);
    // A document that said on opening it has no form has nothing to list.
    if (!handle || get().documents.get(source)?.hasForm === false) return [];
    const answer: readonly FormFieldInfo[] = await handle.formFields();
    const fields = answer.map((field) => ({ ...field, source }));
    listedOf.set(source, fields);
    return fields;
  }

  function formFields(): Promise<readonly ListedField[]> {
    const state = get();
    if (state.documents.size === 0) return Promise.resolve([]);
    const key = formKey(state);
    if (state.fieldsOf === key) return Promise.resolve(state.fields);
    if (listing?.key === key) return listing.fields;
    const sources = [...state.documents.keys()];
    for (const id of listedOf.keys()) if (!state.documents.has(id)) listedOf.delete(id);
    // One after another: the backend answers one command at a time anyway.
    const fields = (async () => {
      const all: ListedField[] = [];
      for (const source of sources) all.push(...(await fieldsOf(source)));
      return all;
    })();
    const mine = { key, fields };
    listing = mine;
    const done = () => {
      if (listing === mine) listing = null;
    };
    fields.then(
      (answer) => {
        done();
        dispatch(formListed, { key, fields: answer });
      },
      (thrown: unknown) => {
        done();
        if (formKey(get()) === key) dispatch(formListingFailed, ctx.errorLine(thrown));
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
