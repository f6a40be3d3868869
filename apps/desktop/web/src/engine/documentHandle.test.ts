import { BYTES_KEY, encodeArgs, joinParts } from "../bridge/byteWire";
import { describe, expect, it } from "vitest";
import { commandCaller } from "./commands";
import { createFakeEngine, documentSummary, flushPromises, renderAnswer, wireError } from "../testing";
import { DocumentHandle } from "./documentHandle";
import type { DocumentSummary } from "./wire";
import { PdfEngineError } from "./errors";

const aborted = () => {
  const controller = new AbortController();
  controller.abort();
  return controller.signal;
};

async function rejection(promise: Promise<unknown>): Promise<PdfEngineError> {
  const error = await promise.then(
    () => {
      throw new Error("resolved");
    },
    (reason: unknown) => reason,
  );
  expect(error).toBeInstanceOf(PdfEngineError);
  return error as PdfEngineError;
}

describe("renderPage", () => {
  it("asks render_page for the rounded width and answers the pixels in place", async () => {
    const { invoke, openHandle } = createFakeEngine();
    const handle = openHandle(4, [[600, 800]]);
    const picture = handle.renderPage(0, { kind: "height", height: 500 });
    const call = invoke.last("render_page");
    expect(call.args).toEqual({ docId: 4, index: 0, width: 375 });
    const answer = renderAnswer(375, 500);
    call.resolve(answer);
    const rendered = await picture;
    expect([rendered.width, rendered.height, rendered.rgba.buffer]).toEqual([375, 500, answer]);
  });

  it("asks render_region for a rounded region", async () => {
    const { invoke, openHandle } = createFakeEngine();
    const handle = openHandle(2, 1);
    void handle.renderPage(0, { kind: "region", fullWidth: 4000.4, x: 10.6, y: 20.5, width: 0, height: 300 });
    expect(invoke.commands()).toEqual(["render_region"]);
    expect(invoke.last().args).toEqual({ docId: 2, index: 0, fullWidth: 4000, x: 11, y: 21, width: 1, height: 300 });
  });

  it("refuses an aborted request first, sending nothing, even on a closed handle", async () => {
    const { invoke, openHandle } = createFakeEngine();
    const handle = openHandle(1, 3);
    void handle.close();
    invoke.clear();
    const error = await rejection(handle.renderPage(7, { kind: "width", width: 100 }, aborted()));
    expect([error.code, error.message]).toEqual(["cancelled", "Операция отменена"]);
    expect(invoke.calls).toEqual([]);
  });

  it("refuses a closed handle before a missing page", async () => {
    const { openHandle } = createFakeEngine();
    const handle = openHandle(1, 3);
    void handle.close();
    const error = await rejection(handle.renderPage(7, { kind: "width", width: 100 }));
    expect([error.code, error.message]).toEqual(["unsupported", "Документ уже закрыт"]);
  });

  it("refuses a page the document does not have, naming it from 1, without sending", async () => {
    const { invoke, openHandle } = createFakeEngine();
    const error = await rejection(openHandle(1, 3).renderPage(7, { kind: "width", width: 100 }));
    expect([error.code, error.message]).toEqual(["no_such_page", "Страница 8 не найдена"]);
    expect(invoke.calls).toEqual([]);
  });

  it("turns a failed render into an engine error", async () => {
    const { invoke, openHandle } = createFakeEngine();
    const picture = openHandle().renderPage(0, { kind: "dpi", dpi: 72 });
    invoke.last().reject(wireError("pdfium", "ошибка PDFium: нет памяти"));
    const error = await rejection(picture);
    expect([error.code, error.message]).toEqual(["pdfium", "ошибка PDFium: нет памяти"]);
  });
});

describe("document commands", () => {
  const font = { name: "Inter", bytes: new Uint8Array([0, 1, 255]) };
  const cases: [string, (handle: DocumentHandle) => Promise<unknown>, string, Record<string, unknown>][] = [
    ["listObjects", (h) => h.listObjects(2), "list_objects", { page: 2, brief: false }],
    ["listObjects brief", (h) => h.listObjects(2, { brief: true }), "list_objects", { page: 2, brief: true }],
    ["objectInfo", (h) => h.objectInfo(1, 5), "object_info", { page: 1, index: 5 }],
    [
      "editObject",
      (h) => h.editObject(0, 3, { kind: "setHidden", hidden: true }),
      "edit_object",
      { page: 0, object: 3, op: { kind: "setHidden", hidden: true } },
    ],
    [
      "editObjects",
      (h) => h.editObjects(0, [{ object: 3, op: { kind: "move", dx: 1, dy: 2 } }]),
      "edit_objects",
      { page: 0, edits: [{ object: 3, op: { kind: "move", dx: 1, dy: 2 } }] },
    ],
    [
      "search",
      (h) => h.search("кот", { matchCase: false, wholeWord: true }, 500),
      "search_text",
      { query: "кот", options: { matchCase: false, wholeWord: true }, limit: 500 },
    ],
    ["pageText", (h) => h.pageText(4), "page_text", { page: 4 }],
    [
      "redactionBlocked",
      (h) => h.redactionBlocked(0, 0.1, 0.2, 0.3, 0.4),
      "redaction_blocked",
      { page: 0, x: 0.1, y: 0.2, width: 0.3, height: 0.4 },
    ],
    ["pageLinks", (h) => h.pageLinks(4), "page_links", { page: 4 }],
    ["fontRepertoire", (h) => h.fontRepertoire(50), "font_repertoire", { maxPages: 50, firstPage: 0 }],
    ["fontRepertoire", (h) => h.fontRepertoire(2, 6), "font_repertoire", { maxPages: 2, firstPage: 6 }],
    [
      "addImage",
      (h) => h.addImage(0, { width: 1, height: 1, rgba: new Uint8Array([1, 2, 3, 4]) }, 10, 20, 100, 50),
      "add_image",
      {
        pageIndex: 0,
        image: { width: 1, height: 1, rgba: new Uint8Array([1, 2, 3, 4]) },
        x: 10,
        y: 20,
        width: 100,
        height: 50,
      },
    ],
    [
      "addText",
      (h) => h.addText(1, "Надпись", font, 12, 30, 40, [255, 0, 0]),
      "add_text",
      {
        pageIndex: 1,
        text: "Надпись",
        font: { name: "Inter", bytes: new Uint8Array([0, 1, 255]) },
        sizePt: 12,
        x: 30,
        y: 40,
        color: [255, 0, 0],
      },
    ],
    [
      "retypeText",
      (h) => h.retypeText(1, 7, "Текст", font),
      "retype_text",
      { pageIndex: 1, object: 7, text: "Текст", font: { name: "Inter", bytes: new Uint8Array([0, 1, 255]) } },
    ],
    ["documentFonts", (h) => h.documentFonts(50), "document_fonts", { maxPages: 50, firstPage: 0 }],
    ["documentFonts", (h) => h.documentFonts(2, 6), "document_fonts", { maxPages: 2, firstPage: 6 }],
    ["outline", (h) => h.outline(), "document_outline", {}],
    ["meta", (h) => h.meta(), "document_meta", {}],
    ["formFields", (h) => h.formFields(), "form_fields", {}],
    ["signatures", (h) => h.signatures(), "document_signatures", {}],
  ];

  it.each(cases)("%s sends its command with the document id first", async (_, run, command, args) => {
    const { invoke, openHandle } = createFakeEngine();
    const answer = run(openHandle(9));
    expect(invoke.commands()).toEqual([command]);
    const call = invoke.last();
    expect(Object.keys(call.args)[0]).toBe("docId");
    expect(call.args).toEqual({ docId: 9, ...args });
    // What the bridge sends comes back whole: JSON, and byte buffers as raw bytes.
    const { json, parts, size } = encodeArgs(call.args);
    const region = joinParts(parts, size, new Uint8Array(0));
    const sent = JSON.parse(json, (_key, value: unknown) => {
      const slice = (value as Record<string, [number, number]> | null)?.[BYTES_KEY];
      return slice ? region.slice(slice[0], slice[0] + slice[1]) : value;
    }) as unknown;
    expect(sent).toEqual(call.args);
    call.resolve([] as never);
    await answer;
  });

  it.each(cases)("%s rejects with an engine error", async (_, run) => {
    const { invoke, openHandle } = createFakeEngine();
    const answer = run(openHandle(9));
    invoke.last().reject("invalid args `page` for command `x`: invalid type");
    const error = await rejection(answer);
    expect([error.code, error.message]).toEqual(["pdfium", "invalid args `page` for command `x`: invalid type"]);
  });

  it.each(cases)("%s on a closed handle is refused without sending", async (_, run) => {
    const { invoke, openHandle } = createFakeEngine();
    const handle = openHandle(9);
    void handle.close();
    invoke.clear();
    const error = await rejection(run(handle));
    expect([error.code, error.message]).toEqual(["unsupported", "Документ уже закрыт"]);
    expect(invoke.calls).toEqual([]);
  });

  it("an operation started before close still goes out", async () => {
    const { invoke, openHandle } = createFakeEngine();
    const handle = openHandle(9);
    const text = handle.pageText(0);
    void handle.close();
    expect(invoke.commands()).toEqual(["page_text", "close_document"]);
    invoke
      .last("page_text")
      .reject(wireError("malformed", "файл повреждён или не является PDF: документ 9 уже закрыт"));
    await expect(text).rejects.toMatchObject({ code: "malformed" });
  });
});

describe("close", () => {
  it("sends close_document once, and the handle stays closed when it fails", async () => {
    const { invoke, openHandle } = createFakeEngine();
    const handle = openHandle(5);
    const first = handle.close();
    const second = handle.close();
    expect(invoke.commands()).toEqual(["close_document"]);
    expect(invoke.last().args).toEqual({ docId: 5 });
    await second;
    const failure = { code: "io", message: "нет" };
    invoke.last().reject(failure);
    await expect(first).rejects.toBe(failure); // passed on as it came
    expect(handle.isOpen).toBe(false);
    await handle.close();
    expect(invoke.commands()).toEqual(["close_document"]);
  });
});

describe("own rotations", () => {
  /** A handle to a document opened as the backend answers it: no page's rotation read yet. */
  function unreadHandle(pages: number) {
    const fake = createFakeEngine();
    const summary = documentSummary(pages);
    const info = { ...summary, pages: summary.pages.map((page) => ({ ...page, rotationDeg: null })) };
    const handle = new DocumentHandle(3, info, commandCaller(fake.invoke.invoke));
    const told: DocumentSummary[] = [];
    handle.followInfo((next) => told.push(next));
    return { ...fake, handle, told };
  }
  const settled = async <T>(promise: Promise<T>) => {
    let done = false;
    void promise.then(() => (done = true));
    await new Promise((resolve) => setTimeout(resolve, 0));
    return done;
  };

  it("answers what lies on a page only once the page's rotation is read, and tells followers a turned page", async () => {
    const { invoke, handle, told } = unreadHandle(3);
    expect(handle.info.pages.map((p) => p.rotationDeg)).toEqual([0, 0, 0]);
    const text = handle.pageText(1);
    const links = handle.pageLinks(1);
    invoke.last("page_text").resolve([]);
    invoke.last("page_links").resolve([]);
    // One read for the page, however many answers wait for it.
    expect(invoke.callsOf("page_rotations").map((c) => c.args)).toEqual([{ docId: 3, pages: [1] }]);
    expect(await settled(text)).toBe(false);
    invoke.last("page_rotations").resolve([90]);
    await Promise.all([text, links]);
    expect(handle.info.pages.map((p) => p.rotationDeg)).toEqual([0, 90, 0]);
    expect(told).toEqual([handle.info]);
    // Read once: later answers on the page go out alone.
    void handle.listObjects(1);
    expect(invoke.callsOf("page_rotations")).toHaveLength(1);
  });

  it("reads the pages a search hit in one command, tells nothing when every page stands upright", async () => {
    const { invoke, handle, told } = unreadHandle(5);
    const before = handle.info;
    const found = handle.search("кот", { matchCase: false, wholeWord: false }, 10);
    const hit = (page: number) => ({ page, x: 1, y: 2, width: 3, height: 4, context: "кот" });
    invoke.last("search_text").resolve([hit(4), hit(0), hit(4)]);
    await flushPromises();
    expect(invoke.last("page_rotations").args).toEqual({ docId: 3, pages: [4, 0] });
    invoke.last("page_rotations").resolve([0, 0]);
    expect(await found).toHaveLength(3);
    expect(told).toEqual([]);
    expect(handle.info).toBe(before);
  });

  it("a failed read leaves the page upright and lets the answer through; the next answer asks again", async () => {
    const { invoke, handle } = unreadHandle(2);
    const text = handle.pageText(0);
    invoke.last("page_text").resolve([]);
    invoke.last("page_rotations").reject(wireError("pdfium", "ошибка"));
    await text;
    void handle.pageText(0);
    expect(invoke.callsOf("page_rotations")).toHaveLength(2);
  });

  it("pages the open answer gave a rotation are never read", async () => {
    const { invoke, openHandle } = createFakeEngine();
    const handle = openHandle(1, [[600, 800, 270]]);
    const text = handle.pageText(0);
    invoke.last("page_text").resolve([]);
    await text;
    expect(invoke.commands()).toEqual(["page_text"]);
    expect(handle.info.pages[0].rotationDeg).toBe(270);
  });
});

describe("kept search answers", () => {
  const options = { matchCase: false, wholeWord: false };
  const hit = { page: 0, x: 1, y: 2, width: 3, height: 4, context: "кот" };
  /** A handle whose pages are upright; `found` answers the last search_text asked. */
  function searching() {
    const fake = createFakeEngine();
    const handle = fake.openHandle(5, [[600, 800, 0]]);
    const found = async (search: Promise<unknown>) => {
      fake.invoke.last("search_text").resolve([hit]);
      return search;
    };
    return { ...fake, handle, found };
  }

  it("answers the same search from the kept answer, at once too; another query, option or limit is asked", async () => {
    const { invoke, handle, found } = searching();
    expect(handle.keptSearch("кот", options, 10)).toBeUndefined();
    const first = await found(handle.search("кот", options, 10));
    expect(await handle.search("кот", options, 10)).toBe(first);
    expect(handle.keptSearch("кот", options, 10)).toBe(first);
    void handle.search("Кот", options, 10);
    void handle.search("кот", { matchCase: true, wholeWord: false }, 10);
    void handle.search("кот", options, 11);
    expect(invoke.callsOf("search_text")).toHaveLength(4);
  });

  it("keeps no answer read before a change, nor one asked while a change was on its way", async () => {
    const { invoke, handle, found } = searching();
    // Asked, then the text changed, then answered.
    const early = handle.search("кот", options, 10);
    const edit = handle.editObjects(0, []);
    await found(early);
    invoke.last("edit_objects").resolve(null);
    await edit;
    expect(handle.keptSearch("кот", options, 10)).toBeUndefined();
    // Asked and answered while the change was on its way.
    await found(handle.search("кот", options, 10));
    const editing = handle.editObject(0, 0, { kind: "setHidden", hidden: true });
    await found(handle.search("кот", options, 10));
    expect(handle.keptSearch("кот", options, 10)).toBeDefined();
    invoke.last("edit_object").resolve(null);
    await editing;
    expect(handle.keptSearch("кот", options, 10)).toBeUndefined();
  });

  it("drops its answers when asked to and when closed", async () => {
    const { handle, found } = searching();
    await found(handle.search("кот", options, 10));
    handle.forgetSearches();
    expect(handle.keptSearch("кот", options, 10)).toBeUndefined();
    await found(handle.search("кот", options, 10));
    void handle.close();
    expect(handle.keptSearch("кот", options, 10)).toBeUndefined();
  });
});
