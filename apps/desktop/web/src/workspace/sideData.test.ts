import { describe, expect, it } from "vitest";
import { deferred, documentInfo, wireError } from "../testing";
import { closeFormPanel, toggleFormPanel } from "./frame";
import { viewShowsPage } from "./navigation";
import { listedFields, tabHasForm } from "./selectors";
import { input, testTab } from "../testing/testTab";

const field = {
  name: "имя",
  required: false,
  kind: "text" as const,
  page: 0,
  x: 0,
  y: 0,
  width: 1,
  height: 1,
  value: "",
  options: [],
  readOnly: false,
  multiline: false,
};

describe("side data and the page last read", () => {
  it("goes back to the stored page of a lone document; 0 or past the end is ignored", async () => {
    const saved: Array<[string, number]> = [];
    const places: Record<string, number> = { "a-5.pdf:1024": 3, "b-5.pdf:1024": 5, "c-5.pdf:1024": 0 };
    const t1 = testTab({ placeFor: (key) => places[key] ?? null, savePlace: (key, page) => saved.push([key, page]) });
    await t1.tab.openInput(input("/a-5.pdf"), "replace");
    expect(t1.state()).toMatchObject({ current: 3, scrollMemo: null });
    expect(t1.status()).toBe("Вернулись на страницу 4");
    t1.tab.store.dispatch(viewShowsPage, 2);
    expect(saved.at(-1)).toEqual(["a-5.pdf:1024", 2]);
    for (const name of ["/b-5.pdf", "/c-5.pdf"]) {
      const t2 = testTab({ placeFor: (key) => places[key] ?? null });
      await t2.tab.openInput(input(name), "replace");
      expect(t2.state().current).toBe(0);
    }
  });

  it("opening asks for no fonts (reading them loads pages), edit mode does; a summary changed by a rotation read asks nothing again", async () => {
    const t2 = testTab();
    t2.fake.invoke.answer("open_document", () => {
      const info = documentInfo(1, 3, "a.pdf");
      return { ...info, info: { ...info.info, pages: info.info.pages.map((p) => ({ ...p, rotationDeg: null })) } };
    });
    t2.fake.invoke.answer("page_rotations", ({ pages }) => pages.map(() => 180));
    t2.fake.invoke.answer("page_text", []);
    t2.fake.invoke.answer("font_repertoire", {});
    const sentSince = (from: number) =>
      t2.fake.invoke.calls
        .slice(from)
        .map((c) => c.command)
        .sort();
    await t2.tab.openInput(input("/a.pdf"), "replace");
    await new Promise((resolve) => setTimeout(resolve, 0));
    await t2.settle();
    const opening = sentSince(0).filter((c) => c !== "open_document" && c !== "list_system_fonts");
    expect(opening).toEqual(["document_outline", "document_signatures"]);
    const before = t2.fake.invoke.calls.length;
    const summary = t2.state().documents.get(1);
    await t2.state().handles.get(1)!.pageText(0);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(t2.state().documents.get(1)).not.toBe(summary);
    expect(sentSince(before)).toEqual(["page_rotations", "page_text"]);
    t2.tab.setMode("edit");
    await t2.settle();
    // Three pages, read two at a time.
    expect(sentSince(before + 2)).toEqual(["document_fonts", "document_fonts", "font_repertoire", "font_repertoire"]);
  });

  it("drops form fields answered for documents the tab no longer holds", async () => {
    const t2 = testTab();
    t2.fake.invoke.answer("open_document", ({ path }) => {
      const opened = documentInfo(path.includes("b") ? 2 : 1, 2, path.slice(1));
      return { ...opened, info: { ...opened.info, hasForm: true } };
    });
    const late = deferred<(typeof field)[]>();
    t2.fake.invoke.answer("form_fields", () => late.promise);
    await t2.tab.openInput(input("/a-2.pdf"), "replace");
    t2.tab.store.dispatch(toggleFormPanel);
    t2.fake.invoke.answer("form_fields", []);
    await t2.tab.openInput(input("/b-2.pdf"), "replace");
    late.resolve([field]);
    await t2.settle();
    expect(t2.state()).toMatchObject({ fields: [], fieldsOf: "2" });
    expect(t2.fake.invoke.callsOf("form_fields").map((call) => call.args.docId)).toEqual([1, 2]);
  });
});

describe("the form listed when needed", () => {
  const withForm = (docId: number, pages: number, label: string) => {
    const opened = documentInfo(docId, pages, label);
    return { ...opened, info: { ...opened.info, hasForm: true } };
  };

  it("opening tells there is a form and lists nothing; the panel waits for one listing, shared with saving", async () => {
    const t2 = testTab();
    t2.fake.invoke.answer("open_document", () => withForm(1, 2, "form.pdf"));
    const listing = deferred<(typeof field)[]>();
    t2.fake.invoke.answer("form_fields", () => listing.promise);
    await t2.tab.openInput(input("/form.pdf"), "replace");
    await t2.settle();
    expect(t2.fake.invoke.callsOf("form_fields")).toHaveLength(0);
    expect(tabHasForm(t2.state())).toBe(true);
    expect(listedFields(t2.state())).toBeNull();

    t2.tab.store.dispatch(toggleFormPanel);
    t2.tab.store.dispatch(toggleFormPanel);
    t2.tab.store.dispatch(toggleFormPanel);
    await t2.settle();
    expect(t2.fake.invoke.callsOf("form_fields")).toHaveLength(1);
    expect(listedFields(t2.state())).toBeNull();
    listing.resolve([field]);
    await t2.settle();
    expect(listedFields(t2.state())).toEqual([{ ...field, source: 1 }]);

    // Answers saved go where their field's page is; the form is not listed again.
    t2.tab.answerField("имя", "Анна", 1);
    expect(await t2.tab.save()).toBe(true);
    expect(t2.plans().at(-1)?.plan.fills).toEqual([{ name: "имя", value: "Анна", source: 1 }]);
    expect(t2.fake.invoke.callsOf("form_fields")).toHaveLength(1);
  });

  it("saving without answers lists nothing; every document's form is listed once, in the tab's order", async () => {
    const t2 = testTab();
    t2.fake.invoke.answer("open_document", ({ path }) => withForm(path.includes("b") ? 2 : 1, 2, path.slice(1)));
    t2.fake.invoke.answer("form_fields", [field]);
    await t2.tab.openInput(input("/a.pdf"), "replace");
    expect(await t2.tab.save()).toBe(true);
    expect(t2.fake.invoke.callsOf("form_fields")).toHaveLength(0);

    t2.tab.store.dispatch(toggleFormPanel);
    await t2.settle();
    t2.tab.answerField("имя", "Анна", 1);
    // Another document added is listed beside the first, which is not asked again.
    await t2.tab.openInput(input("/b.pdf"), "append");
    await t2.settle();
    expect(listedFields(t2.state())).toEqual([
      { ...field, source: 1 },
      { ...field, source: 2 },
    ]);
    expect(t2.fake.invoke.callsOf("form_fields").map((call) => call.args.docId)).toEqual([1, 2]);
    t2.tab.store.dispatch(closeFormPanel);
    t2.tab.store.dispatch((s) => ({ ...s, documents: new Map([...s.documents].reverse()) }));
    await t2.settle();
    expect(listedFields(t2.state())).toBeNull();
    // The same name in both documents: each answer goes to its own document's field.
    t2.tab.answerField("имя", "Борис", 2);
    expect(await t2.tab.save()).toBe(true);
    expect(t2.fake.invoke.callsOf("form_fields").map((call) => call.args.docId)).toEqual([1, 2]);
    expect(listedFields(t2.state())?.map((f) => f.source)).toEqual([2, 1]);
    expect(t2.plans().at(-1)?.plan.fills).toEqual([
      { name: "имя", value: "Анна", source: 1 },
      { name: "имя", value: "Борис", source: 2 },
    ]);
  });

  it("a listing that fails closes the waiting panel and says why", async () => {
    const t2 = testTab();
    t2.fake.invoke.answer("open_document", () => withForm(1, 1, "form.pdf"));
    t2.fake.invoke.answer("form_fields", () => {
      throw wireError("malformed", "поле без словаря");
    });
    await t2.tab.openInput(input("/form.pdf"), "replace");
    t2.tab.store.dispatch(toggleFormPanel);
    await t2.settle();
    expect(t2.state().frame.formPanel).toBe(false);
    expect(t2.error()).toMatch(/^Файл повреждён или не является PDF/);
    expect(t2.fake.invoke.callsOf("form_fields")).toHaveLength(1);
  });
});
