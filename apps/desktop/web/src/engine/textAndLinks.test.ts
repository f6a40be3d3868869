import { beforeEach, describe, expect, it } from "vitest";
import { createFakeEngine, flushPromises, resetEngineCaches, wireError } from "../testing";
import { pageTextAndLinks, TEXT_AND_LINKS_ENTRIES } from "./textAndLinks";
import type { PageLink, TextPiece } from "./wire";

const runs: TextPiece[] = [{ x: 1, y: 2, width: 3, height: 4, text: "Глава" }];
const links: PageLink[] = [{ x: 0, y: 0, width: 10, height: 10, target: { kind: "page", page: 2 } }];

beforeEach(resetEngineCaches);

/** A handle whose text and links are answered at once, counting the pairs asked for. */
function answered() {
  const fake = createFakeEngine();
  fake.invoke.answer("page_text", runs).answer("page_links", links);
  const handle = fake.openHandle(1, 40);
  const asked = (page: number) => fake.invoke.callsOf("page_text").filter((call) => call.args.page === page).length;
  return { ...fake, handle, asked };
}

describe("pageTextAndLinks", () => {
  it("asks for text and links together and keeps the pair", async () => {
    const { handle, invoke } = answered();
    await expect(pageTextAndLinks(handle, 1, 3, 0)).resolves.toEqual({ runs, links });
    expect(invoke.commands()).toEqual(["page_text", "page_links"]);
    expect(invoke.calls.map((call) => call.args)).toEqual([
      { docId: 1, page: 3 },
      { docId: 1, page: 3 },
    ]);
    await pageTextAndLinks(handle, 1, 3, 0);
    expect(invoke.calls).toHaveLength(2);
  });

  it("shares one pair of commands between simultaneous reads of a page", async () => {
    const { invoke, openHandle } = createFakeEngine();
    const handle = openHandle(1, 5);
    const first = pageTextAndLinks(handle, 1, 0, 0);
    const second = pageTextAndLinks(handle, 1, 0, 0);
    expect(second).toBe(first);
    expect(invoke.commands()).toEqual(["page_text", "page_links"]);
    invoke.last("page_text").resolve(runs);
    invoke.last("page_links").resolve(links);
    await expect(second).resolves.toEqual({ runs, links });
  });

  it("asks again for a new revision of the page, or the same page of another document", async () => {
    const { handle, asked } = answered();
    await pageTextAndLinks(handle, 1, 3, 0);
    await pageTextAndLinks(handle, 1, 3, 1);
    await pageTextAndLinks(handle, 2, 3, 1);
    expect(asked(3)).toBe(3);
  });

  it("answers empty lists for a failure, keeps nothing and asks again next time", async () => {
    const { invoke, openHandle } = createFakeEngine();
    const handle = openHandle(1, 5);
    const reading = pageTextAndLinks(handle, 1, 2, 0);
    invoke.last("page_text").reject(wireError("no_such_page", "страница 2 не существует (в документе 1)"));
    await flushPromises();
    expect(invoke.pending("page_links")).toHaveLength(1); // still waits for its partner
    invoke.last("page_links").resolve(links);
    await expect(reading).resolves.toEqual({ runs: [], links: [] });

    void pageTextAndLinks(handle, 1, 2, 0);
    expect(invoke.callsOf("page_text")).toHaveLength(2);
  });

  it("answers empty lists for a closed handle", async () => {
    const { invoke, openHandle } = createFakeEngine();
    const handle = openHandle(1, 5);
    void handle.close();
    await expect(pageTextAndLinks(handle, 1, 0, 0)).resolves.toEqual({ runs: [], links: [] });
    expect(invoke.commands()).toEqual(["close_document"]);
  });

  it("drops entries in the order they were stored: the 25th page evicts the first, even after a hit", async () => {
    const { handle, asked } = answered();
    expect(TEXT_AND_LINKS_ENTRIES).toBe(24);
    await pageTextAndLinks(handle, 1, 0, 0);
    for (let page = 1; page < 24; page += 1) await pageTextAndLinks(handle, 1, page, 0);
    await pageTextAndLinks(handle, 1, 0, 0); // a hit does not renew the entry
    expect(asked(0)).toBe(1);
    await pageTextAndLinks(handle, 1, 24, 0);
    await pageTextAndLinks(handle, 1, 1, 0);
    expect(asked(1)).toBe(1); // the second page stayed
    await pageTextAndLinks(handle, 1, 0, 0);
    expect(asked(0)).toBe(2);
  });
});
