import { describe, expect, it, vi } from "vitest";
import { dispatchEvent } from "../bridge/events";
import { createFakeEngine, documentInfo, wireError } from "../testing";
import { DocumentHandle } from "./documentHandle";
import type { EditPlan } from "./editPlan";
import { NATIVE_LIMITS } from "./errors";
import { SAVE_PROGRESS_EVENT } from "./nativeEngine";

const plan: EditPlan = { pages: [{ source: 1, pageIndex: 0, rotationDeg: 90 }] };
const aborted = () => {
  const controller = new AbortController();
  controller.abort();
  return controller.signal;
};

describe("NativeEngine", () => {
  it("is the native kind with its limits", () => {
    const { engine } = createFakeEngine();
    expect(engine.kind).toBe("native");
    expect(engine.limits).toBe(NATIVE_LIMITS);
    expect(NATIVE_LIMITS).toEqual({
      maxFileBytes: Number.POSITIVE_INFINITY,
      streamingWrite: true,
      batchProcessing: true,
      maxRenderEdge: 16384,
    });
  });

  it.each([
    ["open", "open_document", { path: "/дом/а б.pdf", password: null }],
    ["open with a password", "open_document", { path: "/дом/а б.pdf", password: "секрет" }],
    ["openSample", "open_sample", {}],
    ["openBlank", "open_blank", {}],
  ])("%s answers a handle of the opened document", async (how, command, args) => {
    const { engine, invoke } = createFakeEngine();
    const opening =
      how === "openSample"
        ? engine.openSample()
        : how === "openBlank"
          ? engine.openBlank()
          : engine.open({ kind: "path", path: "/дом/а б.pdf" }, { password: (args as { password?: string }).password });
    expect(invoke.commands()).toEqual([command]);
    expect(invoke.last().args).toEqual(args);
    const answer = documentInfo(12, 3, "а б.pdf");
    invoke.last().resolve(answer as never);
    const handle = await opening;
    expect(handle).toBeInstanceOf(DocumentHandle);
    expect([handle.sourceId, handle.info, handle.isOpen]).toEqual([12, answer.info, true]);
    void handle.pageText(0);
    expect(invoke.last().args).toEqual({ docId: 12, page: 0 });
  });

  it("names a PDF made of a picture after the picture, and places it beside the picture", async () => {
    const { engine, invoke } = createFakeEngine();
    const made = "/home/u/.cache/app/картинки/smile-1797515699283161164.pdf";
    const opening = engine.open({ kind: "path", path: made, shownAs: "/home/u/Фото/smile.png" });
    expect(invoke.last().args).toEqual({ path: made, password: null });
    invoke.last().resolve(documentInfo(3, 1, "smile-1797515699283161164.pdf") as never);
    const handle = await opening;
    expect([handle.info.label, handle.path]).toEqual(["smile.pdf", "/home/u/Фото/smile.png"]);
  });

  it("opens documents only by path", async () => {
    const { engine, invoke } = createFakeEngine();
    await expect(engine.open({ kind: "bytes", bytes: new Uint8Array(4) })).rejects.toMatchObject({
      code: "unsupported",
      message: "Нативное ядро открывает документы по пути на диске — так файл не нужно держать в памяти целиком",
    });
    expect(invoke.calls).toEqual([]);
  });

  it("passes a password request on as an engine error", async () => {
    const { engine, invoke } = createFakeEngine();
    const opening = engine.open({ kind: "path", path: "/a.pdf" });
    invoke.last().reject(wireError("password_required", "документ защищён паролем"));
    await expect(opening).rejects.toMatchObject({ name: "PdfEngineError", code: "password_required" });
  });
});

describe("applyPlan", () => {
  it("sends the plan and the path and answers what was written", async () => {
    const { engine, invoke } = createFakeEngine();
    const writing = engine.applyPlan(plan, { kind: "path", path: "/out/a.pdf" });
    expect(invoke.last("apply_plan").args).toEqual({ plan, path: "/out/a.pdf" });
    invoke.last().resolve({ path: "/out/a.pdf", byteLen: 2048, pageCount: 1, extra: 1 } as never);
    await expect(writing).resolves.toEqual({ path: "/out/a.pdf", byteLen: 2048, pageCount: 1 });
    const merging = engine.applyPlan(plan, { kind: "path", path: "/out/b.pdf" });
    const renamedFields = [{ from: "Имя", to: "Имя_2" }];
    invoke.last().resolve({ path: "/out/b.pdf", byteLen: 4096, pageCount: 1, renamedFields });
    await expect(merging).resolves.toEqual({ path: "/out/b.pdf", byteLen: 4096, pageCount: 1, renamedFields });
  });

  it("tells the save's steps the backend reports while it runs, and none after", async () => {
    const { engine, invoke } = createFakeEngine();
    const onStep = vi.fn();
    const writing = engine.applyPlan(plan, { kind: "path", path: "/out/a.pdf" }, undefined, onStep);
    await vi.waitFor(() => expect(invoke.last("apply_plan")).toBeTruthy());
    for (const step of ["filling", "assembling", "writing", "finishing"]) {
      dispatchEvent(SAVE_PROGRESS_EVENT, JSON.stringify({ step }));
    }
    invoke.last().resolve({ path: "/out/a.pdf", byteLen: 2048, pageCount: 1 } as never);
    await writing;
    dispatchEvent(SAVE_PROGRESS_EVENT, JSON.stringify({ step: "writing" }));
    expect(onStep.mock.calls.map(([step]) => step)).toEqual(["filling", "assembling", "writing", "finishing"]);
  });

  it("hands a counted step's count on, and a step without a total alone", async () => {
    const { engine, invoke } = createFakeEngine();
    const onStep = vi.fn();
    const writing = engine.applyPlan(plan, { kind: "path", path: "/out/a.pdf" }, undefined, onStep);
    await vi.waitFor(() => expect(invoke.last("apply_plan")).toBeTruthy());
    for (const told of [
      { step: "assembling", done: 0, total: 5000 },
      { step: "assembling", done: 4200, total: 5000 },
      { step: "finishing", done: 0, total: 0 },
    ]) {
      dispatchEvent(SAVE_PROGRESS_EVENT, JSON.stringify(told));
    }
    invoke.last().resolve({ path: "/out/a.pdf", byteLen: 2048, pageCount: 1 } as never);
    await writing;
    expect(onStep.mock.calls).toEqual([
      ["assembling", { done: 0, total: 5000 }],
      ["assembling", { done: 4200, total: 5000 }],
      ["finishing"],
    ]);
  });

  it.each([
    ["an aborted signal", plan, { kind: "bytes" } as const, aborted(), "cancelled", "Операция отменена"],
    [
      "a bytes target, even without pages",
      { pages: [] },
      { kind: "bytes" } as const,
      undefined,
      "unsupported",
      "Нативное ядро пишет результат потоком в файл — держать его в памяти незачем",
    ],
    [
      "a plan without pages",
      { pages: [] },
      { kind: "path", path: "/a.pdf" } as const,
      undefined,
      "unsupported",
      "В документе не осталось ни одной страницы",
    ],
  ])("refuses %s without sending", async (_, refused, target, signal, code, message) => {
    const { engine, invoke } = createFakeEngine();
    await expect(engine.applyPlan(refused, target, signal)).rejects.toMatchObject({ code, message });
    expect(invoke.calls).toEqual([]);
  });

  it("turns the decoder's refusal into an engine error", async () => {
    const { engine, invoke } = createFakeEngine();
    const writing = engine.applyPlan(plan, { kind: "path", path: "/a.pdf" });
    invoke.last().reject("invalid args `plan` for command `apply_plan`: missing field `pages`");
    await expect(writing).rejects.toMatchObject({ code: "pdfium", message: expect.stringContaining("missing field") });
  });
});

describe("document-free commands", () => {
  it("load a font and hand its bytes over as bytes", async () => {
    const { engine, invoke } = createFakeEngine();
    invoke.answer("load_font", { name: "Inter", bytes: [0, 1, 0, 0] });
    const font = await engine.loadFont("/usr/share/fonts/Inter.ttf");
    expect(invoke.last().args).toEqual({ path: "/usr/share/fonts/Inter.ttf" });
    expect(font.name).toBe("Inter");
    expect(font.bytes).toBeInstanceOf(Uint8Array);
    expect([...font.bytes]).toEqual([0, 1, 0, 0]);

    invoke.answer("missing_glyphs", "бв");
    await expect(engine.missingGlyphs(font, "абв")).resolves.toBe("бв");
    expect(invoke.last().args).toEqual({ font: new Uint8Array([0, 1, 0, 0]), text: "абв" });
    expect((invoke.last().args as { font: Uint8Array }).font).toBe(font.bytes);

    // Bytes answered as bytes are taken as they are.
    const answered = new Uint8Array([5, 6]);
    invoke.answer("load_font", { name: "Ф", bytes: answered });
    expect((await engine.loadFont("/f.ttf")).bytes).toBe(answered);

    const systemFonts = [{ name: "DejaVu Sans", path: "/usr/share/fonts/DejaVuSans.ttf", cyrillic: true }];
    invoke.answer("list_system_fonts", systemFonts);
    await expect(engine.systemFonts()).resolves.toBe(systemFonts);
  });

  it("reads the installed fonts once for the tabs that ask while they are read, and anew after", async () => {
    const { engine, invoke } = createFakeEngine();
    const first = engine.systemFonts();
    const second = engine.systemFonts();
    expect(invoke.callsOf("list_system_fonts")).toHaveLength(1);
    const fonts = [{ name: "DejaVu Sans", path: "/usr/share/fonts/DejaVuSans.ttf", cyrillic: true }];
    invoke.last("list_system_fonts").resolve(fonts);
    await expect(first).resolves.toBe(fonts);
    await expect(second).resolves.toBe(fonts);
    void engine.systemFonts();
    expect(invoke.callsOf("list_system_fonts")).toHaveLength(2);
  });

  it("extract a signature and hand its ink over as bytes", async () => {
    const { engine, invoke } = createFakeEngine();
    const adding = engine.addSignature({ width: 1, height: 1, rgba: new Uint8Array([9, 9, 9, 255]) });
    expect(invoke.last().args).toEqual({ width: 1, height: 1, rgba: new Uint8Array([9, 9, 9, 255]) });
    invoke.last().resolve({ id: 0, width: 1, height: 1, inkCoverage: 1, rgba: [0, 0, 0, 255] });
    const signature = await adding;
    expect(signature).toMatchObject({ id: 0, width: 1, height: 1, inkCoverage: 1 });
    expect(signature.rgba).toEqual(new Uint8Array([0, 0, 0, 255]));
  });

  it("pass a failed signature removal on as it came, and convert other failures", async () => {
    const { engine, invoke } = createFakeEngine();
    const removing = engine.removeSignature(3);
    expect(invoke.last().args).toEqual({ id: 3 });
    invoke.last().reject("несуразица");
    await expect(removing).rejects.toBe("несуразица");

    const opening = engine.openExternal("file:///etc/passwd");
    expect(invoke.last().args).toEqual({ url: "file:///etc/passwd" });
    invoke.last().reject(wireError("unsupported", "такие ссылки не открываются: file:///etc/passwd"));
    await expect(opening).rejects.toMatchObject({ name: "PdfEngineError", code: "unsupported" });
  });
});
