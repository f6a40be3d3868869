// One open document of the backend: every per-document command, with the
// document's id sent first. Operations on a closed handle are refused before
// anything is sent; an operation started before `close` still goes out, and
// the backend answers it for an unknown document.
//
// Opening reads no page, so the pages' own rotations arrive later: the
// handle reads a page's rotation before it answers anything placed on that
// page (text, links, search hits, objects), and a rotation other than 0 gives
// the handle a new summary, told to whoever follows it.
import type { Rgb } from "./editPlan";
import { commandCaller, type CommandArgs, type CommandCaller, type CommandName } from "./commands";
import { PdfEngineError } from "./errors";
import { readRenderAnswer, regionArgs, renderWidthFor, type RenderedPage, type SizeRequest } from "./render";
import { SearchAnswers } from "./searchAnswers";
import type {
  DocumentFont,
  DocumentMeta,
  DocumentSignature,
  DocumentInfo,
  DocumentSummary,
  FontRepertoire,
  FormFieldInfo,
  LiveEdit,
  LiveOp,
  OutlineEntry,
  PageLink,
  PageObjectInfo,
  PageSummary,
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
  #info: DocumentSummary;
  /**
   * The file the document was opened from (for a picture turned into a page,
   * the picture); null for one made in memory (the sample, a blank page).
   */
  readonly path: string | null;
  #open = true;
  readonly #call: CommandCaller;
  /** Pages whose own rotation the backend has not told yet (read as 0 meanwhile). */
  readonly #unread = new Set<number>();
  /** Rotation reads on their way, by page. */
  readonly #reading = new Map<number, Promise<void>>();
  readonly #followers = new Set<(info: DocumentSummary) => void>();
  readonly #searches = new SearchAnswers();

  constructor(
    sourceId: number,
    info: DocumentInfo["info"],
    call: CommandCaller = commandCaller(),
    path: string | null = null,
  ) {
    this.sourceId = sourceId;
    this.path = path;
    const pages = info.pages.map((page, index) => {
      if (page.rotationDeg !== null) return { ...page, rotationDeg: page.rotationDeg };
      this.#unread.add(index);
      return { ...page, rotationDeg: 0 };
    });
    this.#info = { ...info, pages };
    this.#call = call;
  }

  /** The document's summary as known now; replaced (never changed) when a page's own rotation is read. */
  get info(): DocumentSummary {
    return this.#info;
  }

  get isOpen(): boolean {
    return this.#open;
  }

  /** Calls `follower` with each new summary; answers how to stop. */
  followInfo(follower: (info: DocumentSummary) => void): () => void {
    this.#followers.add(follower);
    return () => void this.#followers.delete(follower);
  }

  /**
   * Reads the own rotation of each of `pages` not known yet, in one command
   * (a page already asked for waits for that answer). Never rejects: a page
   * whose rotation cannot be read stays upright and is asked again next time.
   */
  readRotations(pages: Iterable<number>): Promise<void> {
    const waits: Promise<void>[] = [];
    const fresh: number[] = [];
    for (const page of new Set(pages)) {
      if (!this.#unread.has(page)) continue;
      const reading = this.#reading.get(page);
      if (reading) waits.push(reading);
      else fresh.push(page);
    }
    if (fresh.length > 0 && this.#open) {
      const reading = this.#call("page_rotations", { docId: this.sourceId, pages: fresh }).then(
        (degrees) => {
          fresh.forEach((page) => this.#reading.delete(page));
          this.#learn(fresh, degrees);
        },
        () => fresh.forEach((page) => this.#reading.delete(page)),
      );
      fresh.forEach((page) => this.#reading.set(page, reading));
      waits.push(reading);
    }
    return Promise.all(waits).then(() => undefined);
  }

  #learn(pages: readonly number[], degrees: readonly number[]): void {
    let changed: PageSummary[] | null = null;
    pages.forEach((page, i) => {
      this.#unread.delete(page);
      const rotationDeg = degrees[i] ?? 0;
      if (rotationDeg === this.#info.pages[page]?.rotationDeg) return;
      changed ??= [...this.#info.pages];
      changed[page] = { ...changed[page], rotationDeg };
    });
    if (!changed) return;
    this.#info = { ...this.#info, pages: changed };
    for (const follower of this.#followers) follower(this.#info);
  }

  /** `answer` once the own rotations of `pages` are read, so what it places on them lies right. */
  async #placed<T>(pages: Iterable<number>, answer: Promise<T>): Promise<T> {
    const [value] = await Promise.all([answer, this.readRotations(pages)]);
    return value;
  }

  listObjects(page: number, options: { brief?: boolean } = {}): Promise<PageObjectInfo[]> {
    return this.#placed([page], this.#send("list_objects", { page, brief: options.brief ?? false }));
  }

  objectInfo(page: number, index: number): Promise<PageObjectInfo | null> {
    return this.#placed([page], this.#send("object_info", { page, index }));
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

  /**
   * The hits of `query`, with the own rotations of their pages read. An
   * answer is kept until a command that may change the document's text goes
   * out, and the same search is answered from it meanwhile.
   */
  async search(query: string, options: SearchOptions, limit: number): Promise<readonly SearchHit[]> {
    const { matchCase, wholeWord } = options;
    const key = SearchAnswers.key(query, options, limit);
    const kept = this.#searches.get(key);
    if (kept) return kept;
    const asked = this.#searches.generation;
    const hits = await this.#send("search_text", { query, options: { matchCase, wholeWord }, limit });
    await this.readRotations(hits.map((hit) => hit.page));
    this.#searches.keep(key, asked, hits);
    return hits;
  }

  /** The kept answer of a search, as `search` would answer it, without waiting; undefined when there is none. */
  keptSearch(query: string, options: SearchOptions, limit: number): readonly SearchHit[] | undefined {
    if (!this.#open) return undefined;
    const kept = this.#searches.get(SearchAnswers.key(query, options, limit));
    // A page whose rotation could not be read is asked again by `search`.
    return kept && kept.every((hit) => !this.#unread.has(hit.page)) ? kept : undefined;
  }

  /** Drops the kept search answers (the document may have been written over). */
  forgetSearches(): void {
    this.#searches.forget();
  }

  pageText(page: number): Promise<TextPiece[]> {
    return this.#placed([page], this.#send("page_text", { page }));
  }

  /** Whether text inside a nested object lies under the rectangle (fractions of the page as displayed). */
  redactionBlocked(page: number, x: number, y: number, width: number, height: number): Promise<boolean> {
    return this.#send("redaction_blocked", { page, x, y, width, height });
  }

  pageLinks(page: number): Promise<PageLink[]> {
    return this.#placed([page], this.#send("page_links", { page }));
  }

  /** Each font's characters on `maxPages` pages from `firstPage` (0 when not given). */
  fontRepertoire(maxPages: number, firstPage = 0): Promise<FontRepertoire> {
    return this.#send("font_repertoire", { maxPages, firstPage });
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

  /** The fonts of `maxPages` pages from `firstPage` (0 when not given). */
  documentFonts(maxPages: number, firstPage = 0): Promise<DocumentFont[]> {
    return this.#send("document_fonts", { maxPages, firstPage });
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
    // Named as the person counts pages, from 1.
    if (!page) throw new PdfEngineError("no_such_page", "Страница " + (index + 1) + " не найдена");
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
    this.#searches.forget();
    await this.#call("close_document", { docId: this.sourceId });
  }

  #ensureOpen(): void {
    if (!this.#open) throw new PdfEngineError("unsupported", "Документ уже закрыт");
  }

  async #send<N extends DocumentCommand>(command: N, args: Omit<CommandArgs<N>, "docId">) {
    this.#ensureOpen();
    const changes = CHANGES_TEXT[command];
    if (changes) this.#searches.forget();
    try {
      return await this.#call(command, { docId: this.sourceId, ...args } as CommandArgs<N>);
    } catch (error) {
      throw PdfEngineError.fromWire(error);
    } finally {
      // A search asked while the change was on its way may have read the text before it.
      if (changes) this.#searches.forget();
    }
  }
}

/** Commands that name a document by `docId`. */
type DocumentCommand = {
  [N in CommandName]: CommandArgs<N> extends { docId: number } ? N : never;
}[CommandName];

/**
 * Whether a document command may change the document's text or objects (and
 * so drops the kept search answers). Every document command is named here:
 * a new one does not compile until it is sorted.
 */
const CHANGES_TEXT: { readonly [N in DocumentCommand]: boolean } = {
  add_image: true,
  add_text: true,
  close_document: true,
  edit_object: true,
  edit_objects: true,
  retype_text: true,
  document_fonts: false,
  document_meta: false,
  document_outline: false,
  document_signatures: false,
  font_repertoire: false,
  form_fields: false,
  list_objects: false,
  object_info: false,
  page_links: false,
  page_rotations: false,
  page_text: false,
  redaction_blocked: false,
  render_page: false,
  render_region: false,
  search_text: false,
};
