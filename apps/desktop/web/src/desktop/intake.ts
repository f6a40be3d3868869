// File intake: which dropped names are taken, the merge question's answer,
// pictures turned into PDF files, and the one queue every intake waits in,
// so that files arriving together from a drop and from the system are all
// opened and every question is answered in its turn.
import type { DropAnswer } from "../settings";

/** Extensions the open dialog offers and drops accept (letter case ignored). */
export const ACCEPTED_EXTENSIONS = [
  "pdf",
  "png",
  "jpg",
  "jpeg",
  "webp",
  "bmp",
  "gif",
  "tif",
  "tiff",
  "heic",
  "heif",
] as const;

/** Whether a dropped path names an accepted file: its name ends in "." and an accepted extension. */
export function isAcceptedPath(path: string): boolean {
  const lower = path.toLowerCase();
  return ACCEPTED_EXTENSIONS.some((extension) => lower.endsWith("." + extension));
}

/** The part after the last "/", or the whole path when that part is empty. */
export function fileBaseName(path: string): string {
  const name = path.slice(path.lastIndexOf("/") + 1);
  return name === "" ? path : name;
}

const isPdfPath = (path: string) => path.toLowerCase().endsWith(".pdf");
const isHeicPath = (path: string) => /\.hei[cf]$/i.test(path);

export type MergeAnswer = "together" | "apart";

/** The answer given without asking, or "ask": one path goes apart, a stored answer is used as it is. */
export function answerWithoutAsking(count: number, stored: DropAnswer | null): MergeAnswer | "ask" {
  if (count < 2) return "apart";
  if (stored === "вместе") return "together";
  if (stored === "порознь") return "apart";
  return "ask";
}

export type FailedPicture = { path: string; message: string };

/**
 * Turns pictures into PDF files one at a time, in order: PDF paths stay as
 * they are, a picture is replaced by the PDF path `convert` answers, a
 * failure leaves the picture out and is listed.
 */
export async function convertPictures(
  paths: readonly string[],
  convert: (path: string) => Promise<string>,
  describe: (error: unknown) => string,
): Promise<{ paths: string[]; failed: FailedPicture[]; pictures: Map<string, string> }> {
  const out: string[] = [];
  const failed: FailedPicture[] = [];
  // Each PDF made, with the picture it was made of.
  const pictures = new Map<string, string>();
  for (const path of paths) {
    if (isPdfPath(path)) {
      out.push(path);
      continue;
    }
    try {
      const made = await convert(path);
      out.push(made);
      pictures.set(made, path);
    } catch (error) {
      console.error("[Tavorin] картинка не стала страницей:", path, error);
      failed.push({ path, message: describe(error) });
    }
  }
  return { paths: out, failed, pictures };
}

// The document layer words every refusal of a file as a damaged file or no
// PDF; a picture that did not become a page is neither, so its reason is
// shown without that prefix.
const NOT_A_PDF = "файл повреждён или не является PDF: ";

/**
 * The line under the failed paths: the backend's hint for a HEIC or HEIF
 * picture, which the person needs to get it open (its runs of spaces
 * collapsed, as the dictionary knows it); nothing for other failures.
 */
export function failureHint(failed: readonly FailedPicture[]): string {
  const heic = failed.find((entry) => isHeicPath(entry.path) && entry.message.includes("HEIC"));
  if (!heic) return "";
  const text = heic.message.replace(/\s+/g, " ").trim();
  return text.startsWith(NOT_A_PDF) ? text.slice(NOT_A_PDF.length) : text;
}

export type IntakeResult = { paths: string[]; together: boolean };

export type IntakeSteps = {
  /** The stored answer to the merge question, or null. */
  storedAnswer(): DropAnswer | null;
  /** Shows the question; resolves to the answer, or null when it was dismissed. */
  ask(paths: readonly string[]): Promise<MergeAnswer | null>;
  /** Converts the pictures (`превратить`). */
  convert(paths: readonly string[]): Promise<string[]>;
};

/** One intake: the merge question, then conversion; null when it was cancelled or nothing is left. */
export async function prepareIntake(paths: readonly string[], steps: IntakeSteps): Promise<IntakeResult | null> {
  if (paths.length === 0) return null;
  let answer = answerWithoutAsking(paths.length, steps.storedAnswer());
  if (answer === "ask") {
    const asked = await steps.ask(paths);
    if (asked === null) return null;
    answer = asked;
  }
  const converted = await steps.convert(paths);
  if (converted.length === 0) return null;
  return { paths: converted, together: answer === "together" && converted.length > 1 };
}

/**
 * Runs tasks one after another in the order they were given; a failing
 * task does not stop the ones after it.
 */
export function createQueue() {
  let tail: Promise<unknown> = Promise.resolve();
  return function enqueue<T>(task: () => Promise<T>): Promise<T> {
    const run = tail.then(task, task);
    tail = run.catch(() => undefined);
    return run;
  };
}
