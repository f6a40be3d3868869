import { describe, expect, it } from "vitest";
import type { PageObjectInfo, SearchHit } from "../engine/wire";
import { deletePages, duplicatePages, movePages, rotatePages } from "../workspace/pageOps";
import { input, testTab } from "../testing/testTab";
import { openSearch, setQuery } from "./searchActions";
import { watchSearch } from "./searchRunner";

const line = (index: number, x: number, text: string): PageObjectInfo => ({
  index,
  kind: "text",
  x,
  y: 100,
  width: 20,
  height: 10,
  text,
});

/**
 * A tab on a 4-page document whose page 2 holds one line of three text
 * objects (selected). Each document's search finds "word" on its page 2 as
 * many times as that document was asked; `asked` counts the questions.
 */
async function keptTab() {
  const t = testTab(
    {
      groupObjects: (objects) => [{ members: objects.map((o) => o.index), x: 10, y: 100, width: 80, height: 10 }],
    },
    [watchSearch],
  );
  t.fake.invoke.answer("list_objects", [line(0, 10, "Ит"), line(1, 40, "о"), line(2, 70, "г")]);
  t.fake.invoke.answer("add_text", 3);
  t.fake.invoke.answer("add_image", 4);
  t.fake.invoke.answer("retype_text", 5);
  let asked = 0;
  const askedOf = new Map<number, number>();
  t.fake.invoke.answer("search_text", ({ docId }: { docId: number }): SearchHit[] => {
    asked += 1;
    const times = (askedOf.get(docId) ?? 0) + 1;
    askedOf.set(docId, times);
    return Array.from({ length: times }, (_, i) => ({
      page: 2,
      x: 10 + i,
      y: 100,
      width: 5,
      height: 5,
      context: "word",
    }));
  });
  await t.tab.openInput(input("/a-4.pdf"), "replace");
  await t.tab.needObjects(2);
  await t.tab.selectObject(2, 0);
  /** The field emptied, then "word" searched again; answers the plan positions of the hits listed. */
  const search = async () => {
    t.tab.store.dispatch(openSearch);
    t.tab.store.dispatch(setQuery, "");
    t.tab.store.dispatch(setQuery, "word");
    await t.settle();
    return t.state().hits.map((hit) => hit.page);
  };
  return { ...t, search, asked: () => asked };
}

type Tab = Awaited<ReturnType<typeof keptTab>>;

describe("search answers kept by the documents", () => {
  it("the same search with the same options is answered without asking again, another query or option is asked", async () => {
    const t = await keptTab();
    expect(await t.search()).toEqual([2]);
    expect(await t.search()).toEqual([2]);
    expect(t.asked()).toBe(1);
    // Answered in the same update as the query: the count never says "searching".
    t.tab.store.dispatch(setQuery, "");
    t.tab.store.dispatch(setQuery, "word");
    expect(t.state()).toMatchObject({ searchBusy: false, searched: true });
    t.tab.store.dispatch(setQuery, "wor");
    await t.settle();
    expect(t.asked()).toBe(2);
    t.tab.store.dispatch(setQuery, "word");
    expect(t.asked()).toBe(2);
  });

  // Each event, then the same search again: whether the document is asked
  // again (its text may have changed) and where the hits are listed.
  const events: Array<{
    event: string;
    before?: (t: Tab) => Promise<unknown>;
    run: (t: Tab) => Promise<unknown> | unknown;
    asks: boolean;
    pages: number[];
  }> = [
    { event: "a line's text replaced", run: (t) => t.tab.setSelectedText("Новый"), asks: true, pages: [2, 2] },
    { event: "an object moved", run: (t) => t.tab.moveObject(2, 0, 5, 0), asks: true, pages: [2, 2] },
    { event: "an object removed", run: (t) => t.tab.hideSelected(), asks: true, pages: [2, 2] },
    {
      event: "a line typed again in another font",
      run: (t) => t.tab.retypeSelected("Итог", { name: "f", bytes: [1] }),
      asks: true,
      pages: [2, 2],
    },
    {
      event: "text placed",
      run: (t) => t.tab.placeText("Новая", { name: "f", bytes: [1] }, 12, [0, 0, 0]),
      asks: true,
      pages: [2, 2],
    },
    {
      event: "a picture placed",
      run: (t) => t.tab.placeImage({ width: 1, height: 1, rgba: new Uint8Array(4) }, 10, 10),
      asks: true,
      pages: [2, 2],
    },
    {
      event: "a text edit undone",
      before: (t) => t.tab.setSelectedText("Новый"),
      run: (t) => t.tab.undo(),
      asks: true,
      pages: [2, 2],
    },
    {
      event: "a text edit undone and redone",
      before: async (t) => {
        await t.tab.setSelectedText("Новый");
        await t.tab.undo();
      },
      run: (t) => t.tab.redo(),
      asks: true,
      pages: [2, 2],
    },
    { event: "the tab saved", run: (t) => t.tab.save(), asks: true, pages: [2, 2] },
    {
      event: "the document closed and opened again",
      run: async (t) => {
        t.tab.closeAll();
        await t.tab.openInput(input("/a-4.pdf"), "replace");
      },
      // Opened again, it is a new document of the backend, asked for the first time.
      asks: true,
      pages: [2],
    },
    // The hits are kept on document pages and placed through the plan on
    // every run: a change of the plan alone asks nothing.
    {
      event: "a page moved",
      run: (t) => t.tab.applyPageOperation((p) => movePages(p, [2], 0)),
      asks: false,
      pages: [0],
    },
    {
      event: "a page deleted",
      run: (t) => t.tab.applyPageOperation((p) => deletePages(p, [0])),
      asks: false,
      pages: [1],
    },
    {
      event: "a page rotated",
      run: (t) => t.tab.applyPageOperation((p) => rotatePages(p, [2], 90)),
      asks: false,
      pages: [2],
    },
    {
      event: "a page duplicated",
      run: (t) => t.tab.applyPageOperation((p) => duplicatePages(p, [0])),
      asks: false,
      pages: [3],
    },
    {
      event: "another document's pages added",
      run: (t) => t.tab.openInput(input("/b-3.pdf"), "append"),
      // Only the new document is asked; the first answers from what it kept.
      asks: true,
      pages: [2, 6],
    },
  ];

  it.each(events)("$event: asked again $asks, hits on $pages", async ({ before, run, asks, pages }) => {
    const t = await keptTab();
    await before?.(t);
    expect(await t.search()).toEqual([2]);
    const asked = t.asked();
    await run(t);
    await t.settle();
    expect(await t.search()).toEqual(pages);
    expect(t.asked() > asked).toBe(asks);
  });
});
