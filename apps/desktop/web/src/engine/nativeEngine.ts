// The page's engine: opens documents, writes edit plans, and offers the
// commands that need no document (fonts, extracted signatures, external
// addresses). One per page, handed to every tab.
import { listen } from "../bridge";
import { commandCaller, type CommandCaller, type Invoke } from "./commands";
import {
  answeredBytes,
  cancelledError,
  DocumentHandle,
  wireBytes,
  type FontInput,
  type ImageInput,
} from "./documentHandle";
import type { EditPlan } from "./editPlan";
import { NATIVE_LIMITS, PdfEngineError, type EngineLimits } from "./errors";
import type { DocumentInfo, ExtractedSignature, FontFile, SavedDocument, SystemFont } from "./wire";

/** A document to open. The native engine opens files by path only. */
/**
 * What to open. `shownAs`: the file the person chose when `path` is a PDF
 * made of it (a picture turned into a page): the document is named after
 * it ("smile.pdf" for smile.png) and saved beside it, never after the
 * temporary file.
 */
export type DocumentSource =
  { kind: "path"; path: string; shownAs?: string } | { kind: "bytes"; bytes: Uint8Array; name?: string };

/** The name of a PDF made of the file at `path`: its name with ".pdf" in place of its extension. */
export function madeName(path: string): string {
  const name = path.slice(path.lastIndexOf("/") + 1) || path;
  const dot = name.lastIndexOf(".");
  return (dot > 0 ? name.slice(0, dot) : name) + ".pdf";
}

/** Where a written document goes. The native engine writes to a path only. */
export type OutputTarget = { kind: "path"; path: string } | { kind: "bytes" };

/** What applyPlan wrote; `bytes` belongs to engines that answer in memory, never to the native one. */
export type AppliedPlan = SavedDocument & { bytes?: Uint8Array };

export type OpenOptions = { password?: string | null };

/** The steps of a save as the backend tells them, each as it begins ("filling" only for a plan with fills). */
export type SaveStep = "filling" | "assembling" | "writing" | "finishing";
/** How far a step's loop is: `done` of `total` answers filled or pages put together or written. */
export interface SaveCount {
  done: number;
  total: number;
}
export const SAVE_PROGRESS_EVENT = "tavorin://save-progress";

export class NativeEngine {
  readonly kind = "native";
  readonly limits: EngineLimits = NATIVE_LIMITS;
  readonly #call: CommandCaller;
  /** The installed fonts being read: tabs that ask meanwhile share the answer. */
  #systemFonts: Promise<SystemFont[]> | null = null;

  /** `invoke` is the window shell's unless a test gives its own. */
  constructor(invoke?: Invoke) {
    this.#call = commandCaller(invoke);
  }

  async open(source: DocumentSource, options: OpenOptions = {}): Promise<DocumentHandle> {
    if (source.kind !== "path") {
      throw new PdfEngineError(
        "unsupported",
        "Нативное ядро открывает документы по пути на диске — так файл не нужно держать в памяти целиком",
      );
    }
    const answer = await this.#json("open_document", { path: source.path, password: options.password ?? null });
    if (source.shownAs === undefined) return this.#handle(answer, source.path);
    return this.#handle({ ...answer, info: { ...answer.info, label: madeName(source.shownAs) } }, source.shownAs);
  }

  async openSample(): Promise<DocumentHandle> {
    return this.#handle(await this.#json("open_sample", {}));
  }

  /** A one-page blank document of 595 × 842 points. */
  async openBlank(): Promise<DocumentHandle> {
    return this.#handle(await this.#json("open_blank", {}));
  }

  /** Writes the document a plan describes to the target's path. */
  async applyPlan(
    plan: EditPlan,
    target: OutputTarget,
    signal?: AbortSignal,
    onStep?: (step: SaveStep, count?: SaveCount) => void,
  ): Promise<AppliedPlan> {
    if (signal?.aborted) throw cancelledError();
    if (target.kind !== "path") {
      throw new PdfEngineError(
        "unsupported",
        "Нативное ядро пишет результат потоком в файл — держать его в памяти незачем",
      );
    }
    if (plan.pages.length === 0) {
      throw new PdfEngineError("unsupported", "В документе не осталось ни одной страницы");
    }
    // Commands run one at a time: the steps told while this one runs are its own.
    // A step told with a total comes with its count; the backend tells it a few times a second at most.
    const unlisten = onStep
      ? await listen<{ step: SaveStep } & Partial<SaveCount>>(SAVE_PROGRESS_EVENT, ({ payload }) => {
          const { step, done, total } = payload;
          if (typeof done === "number" && typeof total === "number" && total > 0) onStep(step, { done, total });
          else onStep(step);
        })
      : null;
    try {
      const { path, byteLen, pageCount, renamedFields } = await this.#json("apply_plan", { plan, path: target.path });
      return renamedFields?.length ? { path, byteLen, pageCount, renamedFields } : { path, byteLen, pageCount };
    } finally {
      unlisten?.();
    }
  }

  /** The installed fonts; a call while they are being read shares that reading. */
  systemFonts(): Promise<SystemFont[]> {
    if (this.#systemFonts) return this.#systemFonts;
    const reading = this.#json("list_system_fonts", {});
    this.#systemFonts = reading;
    const done = () => {
      if (this.#systemFonts === reading) this.#systemFonts = null;
    };
    reading.then(done, done);
    return reading;
  }

  async loadFont(path: string): Promise<FontFile> {
    const font = await this.#json("load_font", { path });
    return { name: font.name, bytes: answeredBytes(font.bytes) };
  }

  /** The characters of `text` the font lacks, each once, white space skipped. */
  missingGlyphs(font: FontInput, text: string): Promise<string> {
    return this.#json("missing_glyphs", { font: wireBytes(font.bytes), text });
  }

  /** Extracts the ink of a photographed signature into the backend's signature set. */
  async addSignature(image: ImageInput): Promise<ExtractedSignature> {
    const answer = await this.#json("add_signature", {
      width: image.width,
      height: image.height,
      rgba: wireBytes(image.rgba),
    });
    return { ...answer, rgba: answeredBytes(answer.rgba) };
  }

  /** Removes an extracted signature; a failure is passed on as it came. */
  async removeSignature(id: number): Promise<void> {
    await this.#call("remove_signature", { id });
  }

  /** Hands an http, https or mailto address to the system. */
  async openExternal(url: string): Promise<void> {
    await this.#json("open_external", { url });
  }

  #handle(answer: DocumentInfo, path: string | null = null): DocumentHandle {
    return new DocumentHandle(answer.docId, answer.info, this.#call, path);
  }

  #json: CommandCaller = async (command, args) => {
    try {
      return await this.#call(command, args);
    } catch (error) {
      throw PdfEngineError.fromWire(error);
    }
  };
}
