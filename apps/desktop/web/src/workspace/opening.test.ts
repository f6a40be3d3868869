import { describe, expect, it, vi } from "vitest";
import { say, translator } from "../i18n";
import { documentInfo, wireError } from "../testing";
import { tabTitle } from "./selectors";
import { input, testTab } from "../testing/testTab";

const order = (t: ReturnType<typeof testTab>) => t.state().lists.pages.map((p) => `${p.source}:${p.pageIndex}`);

describe("opening documents", () => {
  it("replaces the tab's content and reports the document", async () => {
    const t = testTab();
    await t.tab.openInput(input("/a-3.pdf"), "replace");
    expect(order(t)).toEqual(["1:0", "1:1", "1:2"]);
    expect(t.state()).toMatchObject({ dirty: false, busy: false, busyLabel: null, current: 0, error: "" });
    expect(t.status()).toBe("a-3.pdf: 3 стр., 1 КБ, разбор за 10 мс");
    expect(t.state().openingSnapshot).toBe(t.state().lists);
  });

  it.each([
    [1, "a-1.pdf: 1 стр., 1 КБ, разбор за 10 мс", "a-1.pdf: 1 page, 1 KB, parsed in 10 ms"],
    [2, "a-2.pdf: 2 стр., 1 КБ, разбор за 10 мс", "a-2.pdf: 2 pages, 1 KB, parsed in 10 ms"],
    [21, "a-21.pdf: 21 стр., 1 КБ, разбор за 10 мс", "a-21.pdf: 21 pages, 1 KB, parsed in 10 ms"],
  ])("the report of a document of %i pages reads right in both languages", async (pages, ru, en) => {
    const t = testTab();
    await t.tab.openInput(input(`/a-${pages}.pdf`), "replace");
    expect(t.status()).toBe(ru);
    expect(say(t.state().status, translator("en"))).toBe(en);
  });

  it("a page's own rotation read after opening reaches the tab's summary, only while the tab holds the document", async () => {
    const t = testTab();
    t.fake.invoke.answer("open_document", () => {
      const info = documentInfo(1, 3, "a.pdf");
      return { ...info, info: { ...info.info, pages: info.info.pages.map((p) => ({ ...p, rotationDeg: null })) } };
    });
    t.fake.invoke.answer("page_rotations", ({ pages }) => pages.map(() => 90));
    t.fake.invoke.answer("page_text", []);
    await t.tab.openInput(input("/a.pdf"), "replace");
    const handle = t.state().handles.get(1)!;
    expect(t.state().documents.get(1)!.pages[2].rotationDeg).toBe(0);
    await handle.pageText(2);
    expect(
      t
        .state()
        .documents.get(1)!
        .pages.map((p) => p.rotationDeg),
    ).toEqual([0, 0, 90]);
    // Pushed out of the tab, the handle's later reads leave the tab alone.
    t.fake.invoke.answer("open_document", () => documentInfo(2, 1, "b.pdf"));
    await t.tab.openInput(input("/b.pdf"), "replace");
    await handle.readRotations([0]).catch(() => undefined);
    expect([...t.state().documents.keys()]).toEqual([2]);
  });

  it("appending 3 pages to 5 gives 8, one history entry, marks unchanged; undo takes them back", async () => {
    const t = testTab();
    await t.tab.openInput(input("/a-5.pdf"), "replace");
    t.tab.toggleCut(2);
    await t.tab.openInput(input("/b-3.pdf"), "append");
    expect(order(t)).toEqual(["1:0", "1:1", "1:2", "1:3", "1:4", "2:0", "2:1", "2:2"]);
    expect(t.state().history.history.map((e) => e.label)).toEqual(["Изменение", "Изменение"]);
    expect(t.state().lists.cuts.size).toBe(1);
    t.tab.store.dispatch((s) => ({ ...s, current: 7 }));
    await t.tab.undo();
    expect(order(t)).toHaveLength(5);
    expect(t.state().current).toBe(4);
    expect(t.status()).toBe("Отменено: изменение");
  });

  it("a replacing open closes the documents it pushes out and starts afresh", async () => {
    const t = testTab();
    await t.tab.openInput(input("/a-2.pdf"), "replace");
    await t.tab.openInput(input("/b-2.pdf"), "append");
    t.tab.store.dispatch((s) => ({
      ...s,
      annotations: [
        {
          source: 1,
          pageIndex: 0,
          kind: "note",
          x: 0,
          y: 0,
          width: 0,
          height: 0,
          color: [0, 0, 0],
          opacity: 1,
          contents: "",
        },
      ],
    }));
    await t.tab.openInput(input("/c-4.pdf"), "replace");
    expect(
      t.fake.invoke
        .callsOf("close_document")
        .map((c) => c.args.docId)
        .sort(),
    ).toEqual([1, 2]);
    expect(t.state()).toMatchObject({ dirty: false, annotations: [] });
    expect(t.state().history.history).toEqual([]);
    expect([...t.state().documents.keys()]).toEqual([3]);
  });

  it("the sample and a blank document close the handles they drop; so does closing the tab", async () => {
    const t = testTab();
    await t.tab.openInput(input("/a-2.pdf"), "replace");
    await t.tab.openSampleDocument();
    expect(t.status()).toBe("Пример: 100 стр., разбор за 10 мс");
    await t.tab.openBlankDocument();
    expect(t.status()).toBe("Новый документ: одна пустая страница");
    expect(t.fake.invoke.callsOf("close_document").map((c) => c.args.docId)).toEqual([1, 2]);
    t.tab.dispose();
    expect(t.fake.invoke.callsOf("close_document").map((c) => c.args.docId)).toEqual([1, 2, 3]);
  });

  it("asks for a password, says when it was wrong, ignores an empty one, and can be cancelled", async () => {
    const t = testTab();
    t.requirePassword("/secret-2.pdf", "тайна");
    await t.tab.openInput(input("/secret-2.pdf"), "replace");
    expect(t.state().passwordPrompt).toEqual({ input: input("/secret-2.pdf"), mode: "replace", wrong: false });
    expect(t.state()).toMatchObject({ busy: false, error: "", lists: { pages: [] } });
    await t.tab.submitPassword("");
    expect(t.fake.invoke.callsOf("open_document")).toHaveLength(1);
    await t.tab.submitPassword("нет");
    expect(t.state().passwordPrompt?.wrong).toBe(true);
    await t.tab.submitPassword("тайна");
    expect(t.state().passwordPrompt).toBeNull();
    expect(order(t)).toHaveLength(2);
    t.requirePassword("/other-1.pdf", "x");
    await t.tab.openInput(input("/other-1.pdf"), "append");
    t.tab.cancelPassword();
    expect(t.state().passwordPrompt).toBeNull();
  });

  it("shows other failures as title and hint", async () => {
    const t = testTab();
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    t.fake.invoke.answer("open_document", ({ path }) => {
      if (String(path).includes("gone")) throw { code: "io", message: "не удалось открыть файл: нет такого файла" };
      return documentInfo(7, 2, "a-2.pdf");
    });
    await t.tab.openInput(input("/папка/gone.pdf"), "replace");
    // The line names the file; the tab takes no name from a file it does not show.
    const gone = "gone.pdf: Не удалось прочитать файл. Не удалось открыть файл: нет такого файла";
    expect(t.openFailures()).toEqual([gone]);
    expect(tabTitle(t.state(), translator("ru"))).toBe("TavorinPDF");
    expect(logged.mock.calls[0][0]).toBe("[Tavorin] открытие документа:");
    // A later document names the tab itself and leaves the failure listed; a failed append leaves the name alone.
    await t.tab.openInput(input("/a-2.pdf"), "replace");
    expect(t.openFailures()).toEqual([gone]);
    await t.tab.openInput(input("/gone.pdf"), "append");
    expect(t.openFailures()).toEqual([gone, gone]);
    expect(tabTitle(t.state(), translator("ru"))).toBe("a-2.pdf — TavorinPDF");
    t.tab.dismissOpenFailures();
    expect(t.openFailures()).toEqual([]);
    logged.mockRestore();
  });

  it("of several picked files a broken one stays listed, and a locked one after it opens as the document itself", async () => {
    const t = testTab({ pickFiles: async () => [input("/папка/broken.pdf"), input("/locked-3.pdf")] });
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    t.fake.invoke.answer("open_document", ({ path, password }) => {
      if (String(path).includes("broken")) throw { code: "malformed", message: "нет xref" };
      if (password !== "тайна") throw wireError("password_required", "документ защищён паролем");
      return documentInfo(1, 3, "locked-3.pdf");
    });
    const picking = t.tab.pickAndOpen("replace");
    await t.settle();
    expect(t.state().passwordPrompt).toMatchObject({ input: input("/locked-3.pdf"), mode: "replace" });
    await t.tab.submitPassword("тайна");
    await picking;
    expect(order(t)).toEqual(["1:0", "1:1", "1:2"]);
    expect(t.state()).toMatchObject({ dirty: false, passwordPrompt: null, history: { history: [] } });
    expect(t.openFailures()).toEqual([
      "broken.pdf: Файл повреждён или не является PDF. Проверьте, что это PDF-файл и что он скачан или скопирован целиком.",
    ]);
    logged.mockRestore();
  });

  it("several locked files are asked about in turn; a cancelled one is skipped and the next is still asked", async () => {
    const t = testTab({ pickFiles: async () => [input("/a-1.pdf"), input("/b-2.pdf"), input("/c-3.pdf")] });
    t.requirePassword("/a-1.pdf", "1");
    t.requirePassword("/b-2.pdf", "2");
    const picking = t.tab.pickAndOpen("replace");
    await t.settle();
    expect(t.state().passwordPrompt?.input).toEqual(input("/a-1.pdf"));
    t.tab.cancelPassword();
    await t.settle();
    expect(t.state().passwordPrompt).toMatchObject({ input: input("/b-2.pdf"), mode: "replace" });
    await t.tab.submitPassword("1"); // wrong: asked again
    expect(t.state().passwordPrompt).toMatchObject({ input: input("/b-2.pdf"), wrong: true });
    await t.tab.submitPassword("2");
    await picking;
    // b opened alone, c appended after it.
    expect(t.state().lists.pages.map((p) => p.pageIndex)).toEqual([0, 1, 0, 1, 2]);
    expect([...t.state().documents.values()].map((d) => d.label)).toEqual(["b-2.pdf", "c-3.pdf"]);
    expect(t.state().history.history).toHaveLength(1);
  });

  it("a tab asking for a password is named after the file that asks", async () => {
    const t = testTab();
    t.requirePassword("/secret-1.pdf", "тайна");
    await t.tab.openInput(input("/secret-1.pdf"), "replace");
    expect(t.state().passwordPrompt).not.toBeNull();
    expect(tabTitle(t.state(), translator("ru"))).toBe("secret-1.pdf — TavorinPDF");
    t.tab.cancelPassword();
    expect(tabTitle(t.state(), translator("ru"))).toBe("TavorinPDF");
  });

  it("titles the window with the first document, how many more, and a dot when unsaved", async () => {
    const t = testTab();
    expect(tabTitle(t.state(), translator("ru"))).toBe("TavorinPDF");
    await t.tab.openInput(input("/a-1.pdf"), "replace");
    await t.tab.openInput(input("/b-1.pdf"), "append");
    await t.tab.openInput(input("/c-1.pdf"), "append");
    expect(tabTitle(t.state(), translator("ru"))).toBe("• a-1.pdf и ещё 2 — TavorinPDF");
  });

  it("picked pictures go through the conversion, the first file with the mode, the rest appended", async () => {
    const t = testTab({
      pickFiles: async () => [input("/p.png"), input("/q-2.pdf")],
      превратить: async (paths) => paths.map((p) => p.replace(".png", "-1.pdf")),
    });
    await t.tab.pickAndOpen("replace");
    expect(order(t)).toEqual(["1:0", "2:0", "2:1"]);
  });
});
