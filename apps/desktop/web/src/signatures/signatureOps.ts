// The signature operations of one tab: the library, adding from a file,
// removing, choosing, placing, typed text, moving and sizing stamps. The
// engine, the saved-signature store and the picture makers are the tab's
// services (WorkspaceDeps), read at each use. The tab makes them once, when
// they are first asked for (`tabSignatures`).
import type { Rgb } from "../engine/editPlan";
import { PdfEngineError } from "../engine/errors";
import type { ExtractedSignature } from "../engine/wire";
import type { Ctx } from "../workspace/context";
import type { HistoryOps } from "../workspace/historyOps";
import { closeTextDraft } from "../workspace/marks";
import { shownPageSize } from "../workspace/selectors";
import { addPicture } from "../workspace/pageActions";
import { setStatus, type SignatureEntry } from "../workspace/state";
import type { Workspace } from "../workspace/workspace";
import {
  addLibrary,
  chooseSignature,
  dropPictures,
  editStampText,
  moveStamp as movedStamp,
  resizeStamp as resizedStamp,
  signatureAdded,
  signaturePlaced,
  textFailed,
  textStamped,
} from "./signatureActions";
import { unusedHiddenPictures, withoutSignature } from "./signatureLibrary";
import { signatureBox, textBox, textStampWidth } from "./stampGeometry";

/** The stamp's typed text, kept so that it can be typed again. */
export type StampText = { value: string; sizePt: number; color: Rgb };

/** The web engine's own words for a picture it cannot decode are not shown: the file is named as unreadable. */
export const UNREADABLE_PICTURE = "файл не читается как картинка: он повреждён или это не PNG, JPEG, GIF, WebP или BMP";

/** A photo in which the backend finds no ink (it reports that as malformed input, which the page words as a damaged PDF). */
export const NO_INK_ON_PHOTO = "на снимке не найдено чернил: слишком светлый, пустой или не в фокусе";

/** The bytes of a chosen file, as chosen. */
function fileBytes(file: Blob): Promise<Uint8Array> {
  if (typeof file.arrayBuffer === "function") return file.arrayBuffer().then((buffer) => new Uint8Array(buffer));
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(file);
  });
}

const entryOf = (answer: ExtractedSignature, hidden: boolean, storeKey?: string): SignatureEntry => ({
  id: answer.id,
  width: answer.width,
  height: answer.height,
  rgba: answer.rgba,
  inkCoverage: answer.inkCoverage,
  hidden,
  ...(storeKey !== undefined ? { storeKey } : {}),
});

export function signatureOps(ctx: Ctx, history: HistoryOps) {
  const tab = ctx.store;
  const services = () => {
    const deps = ctx.deps();
    return {
      engine: deps.engine,
      store: deps.signatureStore,
      decode: deps.decodePicture,
      drawText: deps.renderTextImage,
    };
  };

  /** Hidden pictures no stamp needs now, nor in the history, leave the backend's set. */
  async function sweep(): Promise<void> {
    const { engine } = services();
    if (!engine) return;
    const unused = unusedHiddenPictures(tab.get());
    if (unused.length === 0) return;
    tab.dispatch(dropPictures, unused);
    await Promise.all(unused.map((id) => engine.removeSignature(id).catch(() => undefined)));
  }

  /**
   * Adds the saved signatures to the tab's list; pictures that fail are
   * skipped. Reading and extracting them waits for the first pictures of a
   * newly opened document.
   */
  async function loadLibrary(): Promise<void> {
    if (!services().engine) return;
    await (ctx.deps().afterPictures?.() ?? Promise.resolve());
    const { engine, store, decode } = services();
    if (!engine || !store || !decode) return;
    let saved;
    try {
      saved = await store.list();
    } catch {
      return;
    }
    const loaded: SignatureEntry[] = [];
    for (const record of saved) {
      if (tab.get().signatures.some((entry) => entry.storeKey === record.key)) continue;
      try {
        const picture = await decode(new Blob([record.bytes as BlobPart], { type: "image/png" }));
        loaded.push(entryOf(await engine.addSignature(picture), false, record.key));
      } catch {
        // a picture that cannot be read or has no ink is left out
      }
    }
    tab.dispatch(addLibrary, loaded);
  }

  /** A picture file becomes a signature; a failure is thrown back to the panel. */
  async function add(file: File): Promise<void> {
    const { engine, store, decode } = services();
    if (!engine || !decode) return;
    let picture;
    try {
      picture = await decode(file);
    } catch (thrown) {
      throw new PdfEngineError("io", UNREADABLE_PICTURE, { cause: thrown });
    }
    let answer;
    try {
      answer = await engine.addSignature(picture);
    } catch (thrown) {
      const { code, message } = PdfEngineError.fromWire(thrown);
      if (code !== "malformed") throw thrown;
      // Only the photo without ink is named as such; any other picture the
      // backend finds malformed (no pixels, fewer than its size) is a file it cannot read.
      if (message.includes(NO_INK_ON_PHOTO)) throw new PdfEngineError("no_ink", NO_INK_ON_PHOTO, { cause: thrown });
      throw new PdfEngineError("io", UNREADABLE_PICTURE, { cause: thrown });
    }
    let storeKey: string | undefined;
    if (store) {
      try {
        storeKey = (await store.save(file.name, await fileBytes(file))).key;
      } catch {
        ctx.store.dispatch(setStatus, "Подпись добавлена, но сохранить её в библиотеку не удалось");
      }
    }
    tab.dispatch(signatureAdded, entryOf(answer, false, storeKey));
  }

  async function remove(id: number): Promise<void> {
    const entry = tab.get().signatures.find((candidate) => candidate.id === id);
    if (!entry) return;
    tab.dispatch(withoutSignature, id);
    const { store } = services();
    const removals: Array<Promise<unknown>> = [sweep()];
    if (store && entry.storeKey) removals.push(store.remove(entry.storeKey).catch(() => undefined));
    await Promise.all(removals);
  }

  function activate(id: number | null): void {
    tab.dispatch(chooseSignature, id);
  }

  /** A click on a page with a chosen signature: one stamp per choice. */
  function place(position: number, x: number, y: number): void {
    const state = tab.get();
    const entry = state.signatures.find((candidate) => candidate.id === state.pendingSignature);
    const page = state.lists.pages[position];
    if (!entry || !page) return;
    const box = signatureBox(entry, { x, y }, shownPageSize(state, position));
    const stamps = [
      ...state.lists.stamps,
      { signature: entry.id, pageKey: page.key, ...box, rotationDeg: 0, opacity: 1 },
    ];
    history.commitSnapshot({ ...state.lists, stamps }, "Подпись поставлена");
    tab.dispatch(signaturePlaced, stamps.length - 1);
  }

  /** The text popup's answer: a new typed text, or the edited stamp typed again. */
  async function typeText(value: string, sizePt: number): Promise<void> {
    const { engine, drawText } = services();
    const draft = tab.get().textDraft;
    if (!draft || !engine || !drawText) return;
    const state = tab.get();
    const page = state.lists.pages[draft.page];
    const shown = shownPageSize(state, draft.page);
    if (!page || !(shown.width > 0 && shown.height > 0)) return tab.dispatch(closeTextDraft);
    // A rewritten stamp keeps its own colour; new text takes the tool's.
    const color = draft.color ?? state.toolColor;
    try {
      const answer = await engine.addSignature(drawText(value, sizePt, color));
      tab.dispatch(addPicture, entryOf(answer, true));
      const now = tab.get();
      const text: StampText = { value, sizePt, color };
      const edited = draft.stamp !== undefined ? now.lists.stamps[draft.stamp] : undefined;
      if (edited) {
        const width = textStampWidth(answer, shown);
        const stamp = { ...edited, signature: answer.id, width, text };
        const stamps = now.lists.stamps.map((old, i) => (i === draft.stamp ? stamp : old));
        history.commitSnapshot({ ...now.lists, stamps }, "Надпись переписана");
        tab.dispatch(textStamped, draft.stamp!);
      } else {
        const box = textBox(answer, draft, shown);
        const stamps = [
          ...now.lists.stamps,
          { signature: answer.id, pageKey: page.key, ...box, rotationDeg: 0, opacity: 1, text },
        ];
        history.commitSnapshot({ ...now.lists, stamps }, "Текст добавлен");
        tab.dispatch(textStamped, stamps.length - 1);
      }
      await sweep();
    } catch (error) {
      // The popup closes; the typed text stays in the draft so that it can be sent again.
      tab.dispatch(textFailed, { error: ctx.errorLine(error), value, sizePt });
    }
  }

  const moveStamp = (index: number, x: number, y: number) => tab.dispatch(movedStamp, { index, x, y });
  const resizeStamp = (index: number, width: number) => tab.dispatch(resizedStamp, { index, width });
  /** A double click on a typed-text stamp opens the popup with its text and size. */
  const editText = (index: number) => tab.dispatch(editStampText, index);

  return { loadLibrary, add, remove, activate, place, typeText, moveStamp, resizeStamp, editText, sweep };
}

export type SignatureOps = ReturnType<typeof signatureOps>;

/** The signature operations of the tab `ws`, the same ones at every call. */
export const tabSignatures = (ws: Workspace): SignatureOps => ws.featureOps(signatureOps);
