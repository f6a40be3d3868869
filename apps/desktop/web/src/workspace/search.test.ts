import { describe, expect, it } from "vitest";
import { searchCleared, searchFinished, searchStarted } from "./search";
import type { PlanHit } from "./searchRun";
import { initialWorkspaceState } from "./state";

const hit = (page: number): PlanHit => ({
  page,
  x: 0,
  y: 0,
  width: 5,
  height: 5,
  context: "",
  source: 1,
  pageIndex: page,
});

describe("the search state", () => {
  // The page view draws a page again when its list of hits is a new one:
  // an answer with no hits after none keeps the list it had.
  it.each([
    [
      "nothing found after nothing found",
      (s: ReturnType<typeof initialWorkspaceState>) => searchFinished(searchStarted(s), { hits: [], fresh: true }),
    ],
    [
      "the query cleared after nothing found",
      (s: ReturnType<typeof initialWorkspaceState>) => searchCleared(searchFinished(s, { hits: [], fresh: true })),
    ],
  ])("keeps the same empty list of hits: %s", (_, change) => {
    const before = initialWorkspaceState();
    const after = change(before);
    expect(after.hits).toBe(before.hits);
  });

  it("empties the hits when there were some, and takes a new answer's hits", () => {
    const found = searchFinished(initialWorkspaceState(), { hits: [hit(2), hit(3)], fresh: true });
    expect(found).toMatchObject({ activeHit: 0, current: 2, searched: true });
    const none = searchFinished(found, { hits: [], fresh: true });
    expect(none.hits).toEqual([]);
    expect(none.activeHit).toBeNull();
    expect(searchCleared(found).hits).toEqual([]);
  });
});
