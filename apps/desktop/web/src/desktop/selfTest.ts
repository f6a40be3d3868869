// The self-test: with the backend in self-test mode, the page drives the
// whole document road once with two tiny documents of its own and writes
// what it sees into the diagnostic log. Lines with a verdict start "ИТОГ: ".
import { describe as describeValue } from "../bridge";
import { invokeCommand, type DocumentHandle, type NativeEngine } from "../engine";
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
  /** Milliseconds to wait for thumbnails and at most for the frame. */
  thumbnailWaitMs?: number;
  frameWaitMs?: number;
};

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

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

/** Loads a PDF into a hidden frame; true when it loaded within `waitMs`. */
async function loadsInFrame(bytes: Uint8Array, waitMs: number): Promise<boolean> {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: "application/pdf" }));
  const frame = document.createElement("iframe");
  frame.setAttribute("style", "position:fixed;right:0;bottom:0;width:1px;height:1px;opacity:0;border:0;");
  try {
    const loaded = new Promise<boolean>((done) => {
      frame.addEventListener("load", () => done(true), { once: true });
      frame.addEventListener("error", () => done(false), { once: true });
      setTimeout(() => done(false), waitMs);
    });
    frame.src = url;
    document.body.appendChild(frame);
    return await loaded;
  } finally {
    frame.remove();
    URL.revokeObjectURL(url);
  }
}

export async function runSelfTest(deps: SelfTestDeps | NativeEngine): Promise<void> {
  const {
    engine,
    thumbnails,
    writeTempPdf = defaultWrite,
    thumbnailWaitMs = 2500,
    frameWaitMs = 3000,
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
      const stop = renderer.subscribe((key) => done.add(key));
      renderer.request(
        a.info.pages.map((_, i) => ({
          key: thumbnails.key(a.sourceId, i, 120),
          source: a.sourceId,
          pageIndex: i,
          width: 120,
          priority: i,
        })),
      );
      await sleep(thumbnailWaitMs);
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

    const loaded = await loadsInFrame(bytesA, frameWaitMs);
    await logLine("врезка с blob-PDF: " + (loaded ? "загрузилась" : "НЕ ЗАГРУЗИЛАСЬ — печать не откроется"));
    await a.close();
  } catch (error) {
    await logLine("ИТОГ: СЛОМАНО — " + errorText(error) + " | " + errorJson(error));
  }
}
