// The one error type of every document operation, and the title and hint
// the user sees for it, in the interface's language: titles and fixed hints
// through the translator; a message from the backend through it too, matched
// against the backend's message shapes so a file name or a reason inside it
// does not keep it from being translated.
import { describe } from "../bridge";
import { backendMessage, say, sentence } from "../i18n";

/** The backend's nine codes, "file_too_large", which the native engine never produces, and "no_ink", the page's
 * name for a signature photo in which the backend found no ink. */
export type KnownEngineErrorCode =
  | "io"
  | "password_required"
  | "malformed"
  | "no_transparency"
  | "no_such_page"
  | "engine_init"
  | "pdfium"
  | "cancelled"
  | "unsupported"
  | "file_too_large"
  | "no_ink";

export type EngineErrorCode = KnownEngineErrorCode | (string & {});

export class PdfEngineError extends Error {
  readonly code: EngineErrorCode;

  constructor(code: EngineErrorCode, message: string, options?: { cause?: unknown }) {
    super(message, options);
    this.name = "PdfEngineError";
    this.code = code;
  }

  /**
   * Any rejection as a PdfEngineError: one already is returned as it is; an
   * object with a code and a text message keeps both; anything else (the
   * shell's plain-text argument errors, exceptions) becomes "pdfium" with
   * its text as message and itself as cause.
   */
  static fromWire(value: unknown): PdfEngineError {
    if (value instanceof PdfEngineError) return value;
    if (value !== null && typeof value === "object" && "code" in value) {
      const { code, message } = value as { code: unknown; message?: unknown };
      if (typeof message === "string") return new PdfEngineError(String(code), message);
    }
    return new PdfEngineError("pdfium", describe(value), { cause: value });
  }
}

/** What the engine can do; read by the workspace and by describeEngineError. */
export type EngineLimits = {
  /** Largest document the engine opens, in bytes; infinite means no limit. */
  readonly maxFileBytes: number;
  /** The engine writes results straight to a file. */
  readonly streamingWrite: boolean;
  readonly batchProcessing: boolean;
  /** Largest rendered edge in pixels. */
  readonly maxRenderEdge: number;
};

export const NATIVE_LIMITS: EngineLimits = Object.freeze({
  maxFileBytes: Number.POSITIVE_INFINITY,
  streamingWrite: true,
  batchProcessing: true,
  maxRenderEdge: 16384,
});

export type EngineErrorText = { title: string; hint?: string };

/** The interface's translator (the words as written where none is given). */
type Words = (text: string) => string;
const asWritten: Words = (text) => text;

const MIB = 1048576;

/** The title and, for some codes, the hint shown for an error. */
export function describeEngineError(error: unknown, limits?: EngineLimits, t: Words = asWritten): EngineErrorText {
  const { title, hint } = engineErrorWords(error, limits);
  // Each is a sentence of its own, though the backend's words (a hint, or a title taken from its message) start in
  // lower case.
  const shown = (text: string) => say(sentence(backendMessage(text)), t);
  return hint === undefined ? { title: shown(title) } : { title: shown(title), hint: shown(hint) };
}

/** What the failed operation did with the file: a failure to write is not worded as a failure to read. */
export type FileWork = "read" | "save";

/** The title and hint as written, in Russian, the backend's words as it said them (to be translated when shown). */
export function engineErrorWords(error: unknown, limits?: EngineLimits, work: FileWork = "read"): EngineErrorText {
  const { code, message } = PdfEngineError.fromWire(error);
  switch (code) {
    case "password_required":
      return { title: "Документ защищён паролем", hint: "Введите пароль, чтобы открыть его." };
    case "malformed":
      return {
        title: "Файл повреждён или не является PDF",
        hint: "Проверьте, что это PDF-файл и что он скачан или скопирован целиком.",
      };
    case "no_transparency":
      return {
        title: "В этой картинке ничего не видно",
        hint: "Похоже, файл пустой: ни росчерка, ни следа чернил в нём нет.",
      };
    case "no_ink":
      return { title: message };
    case "file_too_large":
      return {
        // An unlimited engine has no size to name.
        title:
          limits && Number.isFinite(limits.maxFileBytes)
            ? "Файл больше " + Math.floor(limits.maxFileBytes / MIB) + " МБ"
            : "Файл слишком большой",
        hint: "Памяти не хватит, чтобы открыть его целиком. Закройте другие документы и попробуйте снова.",
      };
    case "cancelled":
      return { title: "Операция отменена" };
    case "engine_init":
      return { title: "Не удалось запустить движок", hint: message };
    case "no_such_page":
      return { title: "Страница не найдена" };
    case "io":
      return { title: work === "save" ? "Не удалось сохранить файл" : "Не удалось прочитать файл", hint: message };
    case "unsupported":
      return { title: "Так здесь нельзя", hint: message };
    default:
      return { title: "Ошибка обработки документа", hint: message };
  }
}

/** The error as the one line callers show: the title, then ". " and the hint when there is one. */
export function engineErrorLine(error: unknown, limits?: EngineLimits, t: Words = asWritten): string {
  const { title, hint } = describeEngineError(error, limits, t);
  return hint ? `${title}. ${hint}` : title;
}
