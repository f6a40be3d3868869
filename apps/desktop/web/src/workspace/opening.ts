// How documents enter a tab: opening a file (replacing what the tab holds or
// appended to its plan), the password question, the sample and the blank
// document; and closing every document when the tab goes away.
import { PdfEngineError } from "../engine/errors";
import { fileSize, message, type Message } from "../i18n";
import type { Ctx } from "./context";
import {
  closePasswordPrompt,
  documentOpened,
  handlesReleased,
  openFailed,
  openFailuresDismissed,
  passwordAsked,
  summaryRead,
} from "./openingActions";
import type { WorkspaceHandle } from "./ports";
import { beginWork, endBusy, fileName, inputFor, setError, type Input, type OpenMode } from "./state";

export type OpeningOps = ReturnType<typeof openingOps>;

/** How opening one file ended: opened, failed, waiting for its password, or not tried (no engine). */
export type OpenOutcome = "opened" | "failed" | "password" | "none";

export function openingOps(ctx: Ctx) {
  const { get } = ctx;
  const { dispatch } = ctx.store;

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
    handle.followInfo((info) => dispatch(summaryRead, { handle, info }));
  }

  /** Lets go of every handle but `handle`, which the tab is about to hold alone. */
  function dropOthers(handle: WorkspaceHandle) {
    const dropped = [...get().handles.values()].filter((h) => h !== handle);
    closeHandles(dropped);
    if (dropped.length > 0) ctx.deps().thumbnails?.clear();
  }

  /** The document joins the tab (alone or appended), with the status line saying what was read. */
  function enter(handle: WorkspaceHandle, mode: OpenMode, status: Message) {
    follow(handle);
    if (mode === "replace") dropOthers(handle);
    dispatch(documentOpened, { handle, mode, status });
  }

  // The opening of several files waits while one of them asks for its
  // password; this is told how the question ended (opened or not).
  let promptAnswered: ((opened: boolean) => void) | null = null;
  function answerPrompt(opened: boolean) {
    const answered = promptAnswered;
    promptAnswered = null;
    answered?.(opened);
  }

  /** Opens one input; resolves to how it went ("none" without an engine). */
  async function openInput(input: Input, mode: OpenMode, password?: string): Promise<OpenOutcome> {
    const engine = ctx.deps().engine;
    if (!engine) return "none";
    dispatch(beginWork, "Открываю файл");
    const started = ctx.now();
    try {
      const handle = await engine.open(input, password !== undefined ? { password } : {});
      dispatch(closePasswordPrompt);
      ctx.deps().thumbnails?.announce(handle);
      const { label, byteLen, pageCount } = handle.info;
      // A PDF made of a picture lies in a cache emptied at the next start: it is listed without a path to reopen.
      ctx.deps().addRecent?.({ label, byteLen, path: input.shownAs === undefined ? input.path : undefined });
      // "стр." agrees with every count; English says "1 page" apart.
      const text =
        pageCount === 1
          ? "{label}: 1 стр., {size}, разбор за {ms} мс"
          : "{label}: {pages} стр., {size}, разбор за {ms} мс";
      const status = message(text, {
        label,
        pages: pageCount,
        size: fileSize(byteLen),
        ms: Math.round(ctx.now() - started),
      });
      enter(handle, mode, status);
      return "opened";
    } catch (thrown) {
      const error = PdfEngineError.fromWire(thrown);
      if (error.code === "password_required") {
        dispatch(passwordAsked, { input, mode, wrong: password !== undefined });
        return "password";
      }
      console.error("[Tavorin] открытие документа:", error);
      dispatch(openFailed, { name: fileName(input), line: ctx.errorLine(error) });
      return "failed";
    } finally {
      dispatch(endBusy);
    }
  }

  /**
   * Opens inputs one after the other: the first that opens with `mode`, the
   * rest appended. A file that asks for its password is waited for until
   * the question is answered, so that each locked file is asked about in
   * turn and opens in its place (as the first, when none opened before it).
   */
  async function openAll(inputs: Input[], mode: OpenMode): Promise<void> {
    let next = mode;
    for (const input of inputs) {
      let outcome = await openInput(input, next);
      if (outcome === "password") {
        answerPrompt(false); // a question left from an earlier opening is gone now
        outcome = (await new Promise<boolean>((resolve) => (promptAnswered = resolve))) ? "opened" : "failed";
      }
      if (outcome === "opened") next = "append";
    }
  }

  async function pickAndOpen(mode: OpenMode): Promise<void> {
    const { pickFiles, превратить, pictureOf } = ctx.deps();
    if (!pickFiles) return;
    let inputs: Input[];
    try {
      inputs = await pickFiles();
      if (превратить && inputs.length > 0) {
        const paths = await превратить(inputs.map((input) => input.path));
        inputs = paths.map((path) => inputFor(path, pictureOf));
      }
    } catch (thrown) {
      dispatch(setError, ctx.errorMessage(thrown));
      return;
    }
    await openAll(inputs, mode);
  }

  async function openMade(make: "sample" | "blank"): Promise<void> {
    const engine = ctx.deps().engine;
    if (!engine) return;
    dispatch(beginWork, null);
    const started = ctx.now();
    try {
      const handle = make === "sample" ? await engine.openSample() : await engine.openBlank();
      ctx.deps().thumbnails?.announce(handle);
      const status =
        make === "sample"
          ? message("Пример: {pages} стр., разбор за {ms} мс", {
              pages: handle.info.pageCount,
              ms: Math.round(ctx.now() - started),
            })
          : "Новый документ: одна пустая страница";
      enter(handle, "replace", status);
    } catch (thrown) {
      const error = make === "sample" ? ctx.errorLine(thrown) : ctx.errorMessage(thrown);
      dispatch(setError, error);
    } finally {
      dispatch(endBusy);
    }
  }

  async function submitPassword(password: string): Promise<void> {
    const prompt = get().passwordPrompt;
    if (!prompt || password === "") return;
    const outcome = await openInput(prompt.input, prompt.mode, password);
    // A wrong password asks again; anything else ends the question.
    if (outcome !== "password") answerPrompt(outcome === "opened");
  }

  function cancelPassword(): void {
    dispatch(closePasswordPrompt);
    answerPrompt(false);
  }

  function dismissOpenFailures(): void {
    dispatch(openFailuresDismissed);
  }

  /** The tab goes away: every document it holds is closed in the backend. */
  function closeAll(): void {
    const handles = [...get().handles.values()];
    dispatch(handlesReleased);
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
    dismissOpenFailures,
    closeAll,
  };
}
