import { describe, expect, it } from "vitest";
import type { SearchHit } from "../engine/wire";
import { deferred, flushPromises } from "../testing";
import { goToPage } from "../workspace/navigation";
import { input, testTab } from "../testing/testTab";
import { closeSearch, openSearch, pickHit, setQuery, stepHit } from "./searchActions";
import { watchSearch } from "./searchRunner";

const hit = (page: number, y: number): SearchHit => ({ page, x: 0, y, width: 5, height: 5, context: `${page}:${y}` });

/** A tab of one 5-page document whose search answers as the test says. */
async function searchingTab() {
  const t = testTab({}, [watchSearch]);
  const answers: Array<ReturnType<typeof deferred<SearchHit[]>>> = [];
  t.fake.invoke.answer("search_text", () => {
    const answer = deferred<SearchHit[]>();
    answers.push(answer);
    return answer.promise;
  });
  await t.tab.openInput(input("/a-5.pdf"), "replace");
  const search = (query: string) => {
    t.tab.store.dispatch(openSearch);
    t.tab.store.dispatch(setQuery, query);
  };
  return { ...t, answers, search };
}

describe("the tab's search", () => {
  it("a new query picks its first hit: the hit's page becomes current and the view is asked to show it", async () => {
    const t = await searchingTab();
    t.tab.store.dispatch(goToPage, 4);
    t.search("word");
    expect(t.state().searchBusy).toBe(true);
    t.answers[0].resolve([hit(3, 10), hit(1, 10), hit(1, 150)]);
    await flushPromises();
    expect(t.state().hits.map((h) => h.context)).toEqual(["1:150", "1:10", "3:10"]);
    expect(t.state()).toMatchObject({
      activeHit: 0,
      current: 1,
      goTo: { page: 1, hit: 0 },
      searched: true,
      searchBusy: false,
    });
  });

  it("stepping and picking make the hit's page current; stepping wraps around", async () => {
    const t = await searchingTab();
    t.search("word");
    t.answers[0].resolve([hit(0, 10), hit(2, 10), hit(4, 10)]);
    await flushPromises();
    t.tab.store.dispatch(stepHit, 1);
    expect(t.state()).toMatchObject({ activeHit: 1, current: 2, goTo: { page: 2, hit: 1 } });
    const seq = t.state().goTo.seq;
    t.tab.store.dispatch(stepHit, -1);
    t.tab.store.dispatch(stepHit, -1);
    expect(t.state()).toMatchObject({ activeHit: 2, current: 4 });
    t.tab.store.dispatch(pickHit, 0);
    expect(t.state()).toMatchObject({ activeHit: 0, current: 0, goTo: { page: 0, seq: seq + 3, hit: 0 } });
  });

  it("a search run again for a changed plan keeps the active hit on its page and moves nothing (the kept answer placed anew)", async () => {
    const t = await searchingTab();
    t.search("word");
    t.answers[0].resolve([hit(0, 10), hit(2, 10), hit(4, 10)]);
    await flushPromises();
    t.tab.store.dispatch(stepHit, 1);
    t.tab.store.dispatch(goToPage, 3);
    const asked = t.state().goTo;
    // The first page goes to the end: the active hit's page moves from position 2 to 1.
    t.tab.applyPageOperation((pages) => [...pages.slice(1), pages[0]]);
    expect(t.answers).toHaveLength(1);
    expect(t.state().hits.map((h) => h.page)).toEqual([1, 3, 4]);
    expect(t.state()).toMatchObject({ activeHit: 0, current: 3 });
    expect(t.state().goTo).toBe(asked);
  });

  it("drops an overtaken run, clears when closed, and picks the first hit again when reopened", async () => {
    const t = await searchingTab();
    t.search("wor");
    t.tab.store.dispatch(setQuery, "word");
    t.answers[1].resolve([hit(2, 10)]);
    await flushPromises();
    t.answers[0].resolve([hit(0, 10), hit(1, 10)]);
    await flushPromises();
    expect(t.state().hits.map((h) => h.page)).toEqual([2]);
    t.tab.store.dispatch(closeSearch);
    expect(t.state()).toMatchObject({ hits: [], activeHit: null, searched: false });
    t.tab.store.dispatch(goToPage, 0);
    // Answered from what the document kept, at once.
    t.tab.store.dispatch(openSearch);
    expect(t.answers).toHaveLength(2);
    expect(t.state()).toMatchObject({ activeHit: 0, current: 2, searchBusy: false });
  });

  it("asks nothing for a blank query", async () => {
    const t = await searchingTab();
    t.search("   ");
    expect(t.answers).toHaveLength(0);
    expect(t.state()).toMatchObject({ hits: [], searched: false, searchBusy: false });
  });
});
