// How documents enter a tab: opening a file (replacing what the tab holds or
// appended to its plan), the password question, the sample and the blank
// document; and closing every document when the tab goes away.
import { PdfEngineError } from "../engine/errors";
import { fill } from "../i18n";
import type { Ctx } from "./context";
import { EMPTY_HISTORY, pushEntry, snapshotEntry } from "./history";
import type { PlanLists } from "./model";
import { pagesOfDocument } from "./pageOps";
import { keyPages } from "./planLists";
import type { WorkspaceHandle } from "./ports";
import {
  beginWork,
  clampCurrent,
  endBusy,
  fileName,
  resetForReplace,
  setError,
  setStatus,
  type Input,
  type OpenMode,
  type WorkspaceState,
} from "./state";

const MIB = 1048576;

export type OpeningOps = ReturnType<typeof openingOps>;

export function openingOps(ctx: Ctx) {
  const { set, get } = ctx;

  /** Closes handles the tab lets go of; failures do not matter any more. */
  function closeHandles(handles: Iterable<WorkspaceHandle>) {
    const thumbnails = ctx.deps().thumbnails;
    for (const handle of handles) {
      thumbnails?.forget(handle.sourceId);
      handle.close().catch(() => undefined);
    }
  }

  /** Pages' own rotations the handle reads later reach the tab's summaries while the tab holds it. */
  function follow(handle: WorkspaceHandle) {
    handle.followInfo((info) =>
      set((state) =>
        state.handles.get(handle.sourceId) === handle
          ? { ...state, documents: new Map([...state.documents, [handle.sourceId, info]]) }
          : state,
      ),
    );
  }

  /** The tab holds `handle` alone, as just opened: history, page-bound records and marks start afresh. */
  function fillAlone(handle: WorkspaceHandle) {
    follow(handle);
    const dropped = [...get().handles.values()].filter((h) => h !== handle);
    closeHandles(dropped);
    if (dropped.length > 0) ctx.deps().thumbnails?.clear();
    const pages = ctx.withKeys((keys) => keyPages(pagesOfDocument(handle.sourceId, handle.info.pageCount), keys));
    const lists: PlanLists = { pages, stamps: [], markups: [], cuts: new Set() };
    set((state) => ({
      ...resetForReplace(state),
      documents: new Map([[handle.sourceId, handle.info]]),
      handles: new Map([[handle.sourceId, handle]]),
      editedSources: new Set(),
      history: EMPTY_HISTORY,
      lists,
      openingSnapshot: lists,
      dirty: false,
      current: 0,
      selection: new Set(),
      failedOpen: null,
    }));
  }

  /** The document's pages join the end of the plan as one history entry. */
  function append(handle: WorkspaceHandle) {
    follow(handle);
    const pages = ctx.withKeys((keys) => keyPages(pagesOfDocument(handle.sourceId, handle.info.pageCount), keys));
    set((state) => {
      const next = { ...state.lists, pages: [...state.lists.pages, ...pages] };
      return {
        ...state,
        documents: new Map([...state.documents, [handle.sourceId, handle.info]]),
        handles: new Map([...state.handles, [handle.sourceId, handle]]),
        history: pushEntry(state.history, snapshotEntry(state.lists)),
        lists: next,
        dirty: true,
        current: clampCurrent(state.current, next.pages.length),
        selection: new Set(),
      };
    });
  }

  async function openInput(input: Input, mode: OpenMode, password?: string): Promise<void> {
    const engine = ctx.deps().engine;
    if (!engine) return;
    ctx.store.dispatch(beginWork, ctx.t("Открываю файл"));
    const started = ctx.now();
    try {
      const handle = await engine.open(input, password !== undefined ? { password } : {});
      set((state) => ({ ...state, passwordPrompt: null }));
      ctx.deps().thumbnails?.announce(handle);
      const { label, byteLen, pageCount } = handle.info;
      ctx.deps().addRecent?.({ label, byteLen, path: input.path });
      if (mode === "replace") fillAlone(handle);
      else append(handle);
      const status = fill(ctx.t("{label}: {pages} стр., {size} МБ, разбор за {ms} мс"), {
        label,
        pages: pageCount,
        size: (byteLen / MIB).toFixed(1),
        ms: Math.round(ctx.now() - started),
      });
      set((state) => ({ ...state, selection: new Set(), status }));
    } catch (thrown) {
      const error = PdfEngineError.fromWire(thrown);
      if (error.code === "password_required") {
        set((state) => ({ ...state, passwordPrompt: { input, mode, wrong: password !== undefined } }));
      } else {
        console.error("[Tavorin] открытие документа:", error);
        // The line names the file: of several opened at once, which one failed.
        const name = fileName(input);
        set((state) => ({
          ...state,
          passwordPrompt: null,
          error: `${name}: ${ctx.errorLine(error)}`,
          failedOpen: state.documents.size === 0 ? name : state.failedOpen,
        }));
      }
    } finally {
      set(endBusy);
    }
  }

  /** Opens inputs one after the other: the first with `mode`, the rest appended. */
  async function openAll(inputs: Input[], mode: OpenMode): Promise<void> {
    for (let i = 0; i < inputs.length; i++) await openInput(inputs[i], i === 0 ? mode : "append");
  }

  async function pickAndOpen(mode: OpenMode): Promise<void> {
    const { pickFiles, превратить } = ctx.deps();
    if (!pickFiles) return;
    let inputs: Input[];
    try {
      inputs = await pickFiles();
      if (превратить && inputs.length > 0) {
        const paths = await превратить(inputs.map((input) => input.path));
        inputs = paths.map((path) => ({ kind: "path", path }));
      }
    } catch (thrown) {
      ctx.store.dispatch(setError, ctx.errorMessage(thrown));
      return;
    }
    await openAll(inputs, mode);
  }

  async function openMade(make: "sample" | "blank"): Promise<void> {
    const engine = ctx.deps().engine;
    if (!engine) return;
    ctx.store.dispatch(beginWork, null);
    const started = ctx.now();
    try {
      const handle = make === "sample" ? await engine.openSample() : await engine.openBlank();
      ctx.deps().thumbnails?.announce(handle);
      fillAlone(handle);
      const status =
        make === "sample"
          ? fill(ctx.t("Пример: {pages} стр., разбор за {ms} мс"), {
              pages: handle.info.pageCount,
              ms: Math.round(ctx.now() - started),
            })
          : ctx.t("Новый документ: одна пустая страница");
      ctx.store.dispatch(setStatus, status);
    } catch (thrown) {
      const error = make === "sample" ? ctx.errorLine(thrown) : ctx.errorMessage(thrown);
      set((state) => ({ ...state, error }));
    } finally {
      set(endBusy);
    }
  }

  function submitPassword(password: string): Promise<void> {
    const prompt = get().passwordPrompt;
    if (!prompt || password === "") return Promise.resolve();
    return openInput(prompt.input, prompt.mode, password);
  }

  function cancelPassword(): void {
    set((state) => ({ ...state, passwordPrompt: null }));
  }

  /** The tab goes away: every document it holds is closed in the backend. */
  function closeAll(): void {
    const handles = [...get().handles.values()];
    set((state: WorkspaceState) => ({ ...state, handles: new Map() }));
    closeHandles(handles);
    ctx.deps().thumbnails?.clear();
  }

  return {
    openInput,
    openAll,
    pickAndOpen,
    openSampleDocument: () => openMade("sample"),
    openBlankDocument: () => openMade("blank"),
    submitPassword,
    cancelPassword,
    closeAll,
  };
}
