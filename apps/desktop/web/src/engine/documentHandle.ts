// One open document of the backend: every per-document command, with the
// document's id sent first. Operations on a closed handle are refused before
// anything is sent; an operation started before `close` still goes out, and
// the backend answers it for an unknown document.
import type { Rgb } from "./editPlan";
import { commandCaller, type CommandArgs, type CommandCaller, type CommandName } from "./commands";
import { PdfEngineError } from "./errors";
import { readRenderAnswer, regionArgs, renderWidthFor, type RenderedPage, type SizeRequest } from "./render";
import type {
  DocumentFont,
  DocumentMeta,
  DocumentSignature,
  DocumentSummary,
  FontRepertoire,
  FormFieldInfo,
  LiveEdit,
  LiveOp,
  OutlineEntry,
  PageLink,
  PageObjectInfo,
  SearchHit,
  SearchOptions,
  TextPiece,
  WireBytes,
} from "./wire";

/** A font or picture as the placing commands take it; bytes may be any byte sequence. */
export type FontInput = { name: string; bytes: ArrayLike<number> };
export type ImageInput = { width: number; height: number; rgba: ArrayLike<number> };

/** Byte buffers cross the bridge as raw bytes: a view over the same memory where there is one. */
export function wireBytes(bytes: ArrayLike<number>): Uint8Array {
  if (bytes instanceof Uint8Array) return bytes;
  if (ArrayBuffer.isView(bytes)) return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return Uint8Array.from(bytes);
}

/** An answered byte buffer as bytes, copied only when it came as an array of numbers. */
export function answeredBytes(bytes: WireBytes): Uint8Array {
  return bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes);
}

export function cancelledError(): PdfEngineError {
  return new PdfEngineError("cancelled", "Операция отменена");
}

export class DocumentHandle {
  /** The backend's id of the document: `docId` of every command and `source` of planned pages. */
  readonly sourceId: number;
  readonly info: DocumentSummary;
  #open = true;
  readonly #call: CommandCaller;

  constructor(sourceId: number, info: DocumentSummary, call: CommandCaller = commandCaller()) {
    this.sourceId = sourceId;
    this.info = info;
    this.#call = call;
  }

  get isOpen(): boolean {
    return this.#open;
  }

  listObjects(page: number, options: { brief?: boolean } = {}): Promise<PageObjectInfo[]> {
    return this.#send("list_objects", { page, brief: options.brief ?? false });
  }

  objectInfo(page: number, index: number): Promise<PageObjectInfo | null> {
    return this.#send("object_info", { page, index });
  }

  async editObject(page: number, object: number, op: LiveOp): Promise<void> {
    await this.#send("edit_object", { page, object, op });
  }

  /**
   * Changes several objects of a page as one edit: all of them, or, when one
   * change fails, none (the backend takes back those it made).
   */
  async editObjects(page: number, edits: LiveEdit[]): Promise<void> {
    await this.#send("edit_objects", { page, edits });
  }

  search(query: string, options: SearchOptions, limit: number): Promise<SearchHit[]> {
    const { matchCase, wholeWord } = options;
    return this.#send("search_text", { query, options: { matchCase, wholeWord }, limit });
  }

  pageText(page: number): Promise<TextPiece[]> {
    return this.#send("page_text", { page });
  }

  /** Whether text inside a nested object lies under the rectangle (fractions of the page as displayed). */
  redactionBlocked(page: number, x: number, y: number, width: number, height: number): Promise<boolean> {
    return this.#send("redaction_blocked", { page, x, y, width, height });
  }

  pageLinks(page: number): Promise<PageLink[]> {
    return this.#send("page_links", { page });
  }

  fontRepertoire(maxPages: number): Promise<FontRepertoire> {
    return this.#send("font_repertoire", { maxPages });
  }

  /** Places a picture as a new image object; answers its object index. */
  addImage(pageIndex: number, image: ImageInput, x: number, y: number, width: number, height: number): Promise<number> {
    const wireImage = { width: image.width, height: image.height, rgba: wireBytes(image.rgba) };
    return this.#send("add_image", { pageIndex, image: wireImage, x, y, width, height });
  }

  /** Places new text; answers its object index. */
  addText(
    pageIndex: number,
    text: string,
    font: FontInput,
    sizePt: number,
    x: number,
    y: number,
    color: Rgb,
  ): Promise<number> {
    return this.#send("add_text", {
      pageIndex,
      text,
      font: { name: font.name, bytes: wireBytes(font.bytes) },
      sizePt,
      x,
      y,
      color,
    });
  }

  /** Sets a text object's line again in another font as a new, hidden object; answers its index. */
  retypeText(pageIndex: number, object: number, text: string, font: FontInput): Promise<number> {
    return this.#send("retype_text", {
      pageIndex,
      object,
      text,
      font: { name: font.name, bytes: wireBytes(font.bytes) },
    });
  }

  documentFonts(maxPages: number): Promise<DocumentFont[]> {
    return this.#send("document_fonts", { maxPages });
  }

  outline(): Promise<OutlineEntry[]> {
    return this.#send("document_outline", {});
  }

  meta(): Promise<DocumentMeta> {
    return this.#send("document_meta", {});
  }

  formFields(): Promise<FormFieldInfo[]> {
    return this.#send("form_fields", {});
  }

  signatures(): Promise<DocumentSignature[]> {
    return this.#send("document_signatures", {});
  }

  /**
   * A page picture. Whole-page requests are rounded to a pixel width, region
   * requests to whole pixels (halves upward). The pixels are a view over the
   * answer's buffer behind its 8-byte header.
   */
  async renderPage(index: number, size: SizeRequest, signal?: AbortSignal): Promise<RenderedPage> {
    if (signal?.aborted) throw cancelledError();
    this.#ensureOpen();
    const page = this.info.pages[index];
    if (!page) throw new PdfEngineError("no_such_page", "Страница " + index + " не найдена");
    let answer: ArrayBuffer;
    try {
      answer =
        size.kind === "region"
          ? await this.#call("render_region", { docId: this.sourceId, index, ...regionArgs(size) })
          : await this.#call("render_page", { docId: this.sourceId, index, width: renderWidthFor(page, size) });
    } catch (error) {
      throw PdfEngineError.fromWire(error);
    }
    return readRenderAnswer(answer);
  }

  /** Closes the document once; a failure is passed on as it came, and the handle stays closed. */
  async close(): Promise<void> {
    if (!this.#open) return;
    this.#open = false;
    await this.#call("close_document", { docId: this.sourceId });
  }

  #ensureOpen(): void {
    if (!this.#open) throw new PdfEngineError("unsupported", "Документ уже закрыт");
  }

  async #send<N extends DocumentCommand>(command: N, args: Omit<CommandArgs<N>, "docId">) {
    this.#ensureOpen();
    try {
      return await this.#call(command, { docId: this.sourceId, ...args } as CommandArgs<N>);
    } catch (error) {
      throw PdfEngineError.fromWire(error);
    }
  }
}

/** Commands that name a document by `docId`. */
type DocumentCommand = {
  [N in CommandName]: CommandArgs<N> extends { docId: number } ? N : never;
}[CommandName];
