// One batch run: merge the chosen files into one, or split, turn or sign
// each of them into files of its own. Files are done one after another; in
// the per-file actions a file that fails is reported and the others go on.
import type { DocumentHandle, EditPlan, PlannedPage, Stamp } from "../engine";
import { fileSize, message, plural, type Message } from "../i18n";
import { errorLine } from "../workspace/context";
import { splitByCuts } from "../workspace/pageOps";
import { baseName, freePath, joinPath, stemOf } from "./batchNames";

export type BatchAction = "merge" | "split-pages" | "rotate" | "sign";

/** What a batch needs of the engine. */
export type BatchEngine = {
  open(source: { kind: "path"; path: string }): Promise<Pick<DocumentHandle, "sourceId" | "info" | "close">>;
  applyPlan(
    plan: EditPlan,
    target: { kind: "path"; path: string },
  ): Promise<{ path: string; byteLen: number; pageCount: number }>;
};

export type BatchProgress = { done: number; total: number; current: string };

export type BatchJob = {
  engine: BatchEngine;
  files: readonly string[];
  action: BatchAction;
  /** Degrees clockwise for "rotate". */
  angle: number;
  /** The chosen signature's id for "sign". */
  signatureId: number | null;
  /** The merged file for "merge", else the output folder. */
  target: string;
  exists: (path: string) => Promise<boolean>;
  onProgress: (progress: BatchProgress) => void;
  now?: () => number;
};

/** The written files, and the result and error lines, worded when shown ("" when there is no result). */
export type BatchOutcome = { written: string[]; result: Message; errors: Message[] };

/** A file's failure: its name, then the error's line. */
const fileError = (file: string, error: unknown): Message =>
  message("{file}: {line}", { file: baseName(file), line: errorLine(error) });

/** Where a signature goes on the last page, as fractions of the page. */
export const SIGNATURE_PLACE = { x: 0.58, y: 0.78, width: 0.3 } as const;

export const plannedPages = (doc: { sourceId: number; info: { pageCount: number } }): PlannedPage[] =>
  Array.from({ length: doc.info.pageCount }, (_, pageIndex) => ({ source: doc.sourceId, pageIndex, rotationDeg: 0 }));

/** The angle as a multiple of 90 in 0..270. */
export const normalAngle = (angle: number) => (((Math.round(angle / 90) * 90) % 360) + 360) % 360;

export async function runBatch(job: BatchJob): Promise<BatchOutcome> {
  const now = job.now ?? Date.now;
  const started = now();
  const reserved = new Set(job.files);
  if (job.action === "merge") return merge(job, reserved);

  if (job.action === "sign" && job.signatureId === null) {
    return {
      written: [],
      result: "",
      errors: [errorLine({ code: "unsupported", message: "Подпись не выбрана" })],
    };
  }
  const written: string[] = [];
  const errors: Message[] = [];
  const write = async (plan: EditPlan, wanted: string) => {
    const path = await freePath(wanted, reserved, job.exists);
    reserved.add(path);
    await job.engine.applyPlan(plan, { kind: "path", path });
    written.push(path);
  };
  for (const [index, file] of job.files.entries()) {
    job.onProgress({ done: index, total: job.files.length, current: baseName(file) });
    let doc: Awaited<ReturnType<BatchEngine["open"]>> | null = null;
    try {
      doc = await job.engine.open({ kind: "path", path: file });
      const pages = plannedPages(doc);
      const stem = stemOf(file);
      if (job.action === "split-pages") {
        const cuts = pages.map((_, k) => k).slice(1);
        const parts = splitByCuts(pages, [], [], cuts);
        for (const [k, part] of parts.entries()) {
          await write({ pages: part.pages, stamps: [], markups: [] }, joinPath(job.target, `${stem}-${k + 1}.pdf`));
        }
      } else if (job.action === "rotate") {
        const angle = normalAngle(job.angle);
        const turned = pages.map((page) => ({ ...page, rotationDeg: (page.rotationDeg + angle) % 360 }));
        await write({ pages: turned, stamps: [] }, joinPath(job.target, `${stem}.pdf`));
      } else {
        const stamp: Stamp = {
          signature: job.signatureId!,
          page: pages.length - 1,
          ...SIGNATURE_PLACE,
          rotationDeg: 0,
          opacity: 1,
        };
        await write({ pages, stamps: [stamp] }, joinPath(job.target, `${stem}.pdf`));
      }
    } catch (error) {
      errors.push(fileError(file, error));
    } finally {
      await doc?.close().catch(() => undefined);
    }
  }
  const count = written.length;
  const seconds = ((now() - started) / 1000).toFixed(1);
  return {
    written,
    result: message(
      plural(count, "Готово: {n} файл за {s} с", "Готово: {n} файла за {s} с", "Готово: {n} файлов за {s} с"),
      { n: count, s: seconds },
    ),
    errors,
  };
}

// One output from all inputs: any failure stops it and nothing is written.
async function merge(job: BatchJob, reserved: Set<string>): Promise<BatchOutcome> {
  const opened: Awaited<ReturnType<BatchEngine["open"]>>[] = [];
  try {
    const pages: PlannedPage[] = [];
    for (const [index, file] of job.files.entries()) {
      job.onProgress({ done: index, total: job.files.length, current: baseName(file) });
      try {
        const doc = await job.engine.open({ kind: "path", path: file });
        opened.push(doc);
        pages.push(...plannedPages(doc));
      } catch (error) {
        return { written: [], result: "", errors: [fileError(file, error)] };
      }
    }
    const path = await freePath(job.target, reserved, async () => false);
    const out = await job.engine.applyPlan({ pages, stamps: [] }, { kind: "path", path });
    return {
      written: [path],
      result: message(
        plural(
          job.files.length,
          "Объединён {n} файл: {pages} стр., {size}",
          "Объединено {n} файла: {pages} стр., {size}",
          "Объединено {n} файлов: {pages} стр., {size}",
        ),
        { n: job.files.length, pages: out.pageCount, size: fileSize(out.byteLen) },
      ),
      errors: [],
    };
  } catch (error) {
    return { written: [], result: "", errors: [errorLine(error)] };
  } finally {
    for (const doc of opened) await doc.close().catch(() => undefined);
  }
}
