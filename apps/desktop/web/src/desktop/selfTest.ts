// The self-test: with the backend in self-test mode, the page drives the
// whole document road once with two tiny documents of its own and writes
// what it sees into the diagnostic log. Lines with a verdict start "ИТОГ: ".
import { describe as describeValue } from "../bridge";
import { invokeCommand, type DocumentHandle, type NativeEngine } from "../engine";
import type { PrintPort } from "../workspace/ports";
import { shellFileExists, shellPrinter } from "../workspace/shellServices";
import { TEST_DOCUMENT_A, TEST_DOCUMENT_B, tinyPdf } from "./tinyPdf";

/** What the self-test uses of the thumbnail renderer. */
export type SelfTestThumbnails = {
  addDocument(handle: DocumentHandle): void;
  subscribe(listener: (key: string) => void): () => void;
  request(list: Array<{ key: string; source: number; pageIndex: number; width: number; priority: number }>): void;
  get(key: string): { width: number; height: number } | undefined | null;
  clear(): void;
};

export type SelfTestDeps = {
  engine: NativeEngine;
  /** A new thumbnail renderer and its key function, when the page has one. */
  thumbnails?: { make(): SelfTestThumbnails; key(source: number, pageIndex: number, width: number): string };
  /** Writes the bytes into a temporary file named `name` (by default the fixed self-test file); answers its path. */
  writeTempPdf?: (bytes: Uint8Array, name?: string) => Promise<string>;
  /** The window's print facility and file-presence question (the shell's own by default). */
  printer?: PrintPort;
  fileExists?: (path: string) => Promise<boolean>;
  /** The longest wait for the thumbnails of every page, in milliseconds. */
  thumbnailWaitMs?: number;
};

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

// The thumbnails are waited for until every page is drawn; the limit only
// decides when a busy machine counts as a broken one.
const THUMBNAIL_WAIT_MS = 30_000;

async function logLine(line: string): Promise<void> {
  try {
    await invokeCommand("write_diagnostic", { line });
  } catch {
    // A log that cannot be written never disturbs anyone.
  }
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : describeValue(error));
function errorJson(error: unknown): string {
  try {
    return JSON.stringify(error) ?? "undefined";
  } catch {
    return String(error);
  }
}

/** The answer's type tag, constructor, byteLength and length, as the render line shows them. */
export function describeAnswer(answer: unknown): string {
  const value = answer as
    { constructor?: { name?: string }; byteLength?: unknown; length?: unknown } | null | undefined;
  return (
    Object.prototype.toString.call(answer) +
    ", конструктор " +
    String(value?.constructor?.name) +
    ", byteLength " +
    String(value?.byteLength) +
    ", length " +
    String(value?.length)
  );
}

const defaultWrite = (bytes: Uint8Array, name?: string) =>
  invokeCommand("write_temp_pdf", { bytes, name: name ?? null });

/**
 * Walks the road printing takes, short of the print dialog: a private file
 * from the window's print facility, the document written into it by the
 * backend as a print writes the tab's plan, then the file removed. Answers
 * what failed, or null.
 */
async function printRouteFailure(
  document: DocumentHandle,
  engine: NativeEngine,
  printer: PrintPort,
  fileExists: (path: string) => Promise<boolean>,
): Promise<string | null> {
  let path: string;
  try {
    path = await printer.preparePath();
  } catch (error) {
    return "файл для печати не заведён: " + errorText(error);
  }
  try {
    const pages = document.info.pages.map((_, pageIndex) => ({ source: document.sourceId, pageIndex, rotationDeg: 0 }));
    const written = await engine.applyPlan({ pages }, { kind: "path", path });
    if (written.pageCount !== pages.length)
      return `в файл для печати записано страниц ${written.pageCount} из ${pages.length}`;
  } catch (error) {
    await printer.discard(path).catch(() => undefined);
    return "документ не записан для печати: " + errorText(error);
  }
  try {
    await printer.discard(path);
    if (await fileExists(path)) return "файл для печати не убран: " + path;
  } catch (error) {
    return "файл для печати не убран: " + errorText(error);
  }
  return null;
}

export async function runSelfTest(deps: SelfTestDeps | NativeEngine): Promise<void> {
  const {
    engine,
    thumbnails,
    writeTempPdf = defaultWrite,
    printer = shellPrinter,
    fileExists = shellFileExists,
    thumbnailWaitMs = THUMBNAIL_WAIT_MS,
  } = "engine" in deps ? deps : ({ engine: deps } as SelfTestDeps);
  await logLine(`--- самодиагностика ${new Date().toISOString()} ---`);
  const bytesA = tinyPdf(TEST_DOCUMENT_A);
  // A failure to write the first document is left to the global error capture.
  const pathA = await writeTempPdf(bytesA);
  await logLine("эталон записан: " + pathA);
  try {
    const a = await engine.open({ kind: "path", path: pathA });
    await logLine(`открыт: страниц ${a.info.pageCount}, байт ${a.info.byteLen}`);
    await logLine("геометрия[0]: " + JSON.stringify(a.info.pages[0]));

    const raw = await invokeCommand("render_page", { docId: a.sourceId, index: 0, width: 100 });
    await logLine("render_page вернул: " + describeAnswer(raw));

    const picture = await a.renderPage(0, { kind: "width", width: 100 });
    await logLine(`renderPage: ${picture.width}×${picture.height}, байт ${picture.rgba.length}`);
    const expected = picture.width * picture.height * 4;
    await logLine(
      picture.rgba.length === expected
        ? "ИТОГ: отрисовка работает"
        : `ИТОГ: СЛОМАНО — ожидалось ${expected} байт, получено ${picture.rgba.length}`,
    );

    if (thumbnails) {
      const renderer = thumbnails.make();
      renderer.addDocument(a);
      const done = new Set<string>();
      let allDrawn = () => {};
      const drawn = new Promise<void>((resolve) => (allDrawn = resolve));
      const stop = renderer.subscribe((key) => {
        done.add(key);
        if (done.size >= a.info.pageCount) allDrawn();
      });
      renderer.request(
        a.info.pages.map((_, i) => ({
          key: thumbnails.key(a.sourceId, i, 120),
          source: a.sourceId,
          pageIndex: i,
          width: 120,
          priority: i,
        })),
      );
      await Promise.race([drawn, sleep(thumbnailWaitMs)]);
      stop();
      const first = renderer.get(thumbnails.key(a.sourceId, 0, 120));
      await logLine(
        `миниатюры: готово ${done.size} из ${a.info.pageCount}, первая ` +
          (first ? `${first.width}×${first.height}` : "НЕ ОТРИСОВАНА"),
      );
      renderer.clear();
    }

    const pieces = await a.pageText(0);
    await logLine(`pageText: кусков ${pieces.length}, первый ${JSON.stringify(pieces[0]?.text ?? null)}`);
    const links = await a.pageLinks(0);
    await logLine(`pageLinks: ${links.length} (у эталона их нет — ждём ноль)`);

    // The second document gets a file of its own: the first one is still open and read from its file.
    const pathB = await writeTempPdf(tinyPdf(TEST_DOCUMENT_B), "tavorin-selftest-b.pdf");
    const b = await engine.open({ kind: "path", path: pathB });
    const shifted = await b.pageText(0);
    const piece = shifted[0];
    const entry = b.info.pages[0];
    const inside =
      !!piece && !!entry && piece.x >= 0 && piece.x < entry.widthPt && piece.y >= 0 && piece.y < entry.heightPt;
    await logLine(
      `сдвинутый лист ${entry?.widthPt}×${entry?.heightPt}: кусков ${shifted.length}, первый ${JSON.stringify(piece ?? null)} — ` +
        (inside ? "в границах листа" : "ИТОГ: СЛОМАНО — слой чтения за краем листа"),
    );
    await b.close();

    const meta = await a.meta();
    await logLine(`meta: версия ${JSON.stringify(meta.version)}, чем сделан ${JSON.stringify(meta.producer)}`);

    let opened = false;
    try {
      await engine.openExternal("javascript:alert(1)");
      opened = true;
    } catch (refusal) {
      await logLine("openExternal отверг чужую схему: " + errorText(refusal));
    }
    if (opened) await logLine("ИТОГ: СЛОМАНО — оболочка согласилась открыть javascript:");

    const printFailure = await printRouteFailure(a, engine, printer, fileExists);
    await logLine(
      printFailure === null
        ? "печать: файл для печати записан и убран"
        : "ИТОГ: СЛОМАНО — печать не откроется: " + printFailure,
    );
    await a.close();
  } catch (error) {
    await logLine("ИТОГ: СЛОМАНО — " + errorText(error) + " | " + errorJson(error));
  }
}
