import { describe, expect, it } from "vitest";
import { toggleNotesPanel } from "../workspace/notesPanel";
import { findText, openSearch, searchCleared, searchFinished, searchStarted, toggleSearch } from "./searchActions";
import type { PlanHit } from "./searchRun";
import { initialWorkspaceState, setModeAction, type Mode, type WorkspaceState } from "../workspace/state";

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

describe("the panels over the pages", () => {
  const opens: [string, (s: WorkspaceState) => WorkspaceState, (s: WorkspaceState) => boolean][] = [
    ["the search toggle", toggleSearch, (s) => s.searchOpen],
    ["modifier+F", openSearch, (s) => s.searchOpen],
    ["Найти это в документе", (s) => findText(s, "gnuplot"), (s) => s.searchOpen],
    ["the notes toggle", toggleNotesPanel, (s) => s.frame.notesOpen],
  ];
  const modes: [Mode, Mode][] = [
    ["composer", "reader"],
    ["reader", "reader"],
    ["annotate", "annotate"],
    ["edit", "edit"],
  ];
  it.each(opens.flatMap(([name, open, shown]) => modes.map(([from, to]) => [name, from, to, open, shown] as const)))(
    "%s in %s mode opens the panel in %s mode, on the same current page",
    (_, from, to, open, shown) => {
      const state = { ...setModeAction(initialWorkspaceState(), from), current: 4 };
      const opened = open(state);
      expect(shown(opened)).toBe(true);
      expect(opened.mode).toBe(to);
      expect(opened.current).toBe(4);
    },
  );

  it("closing a panel leaves the mode alone", () => {
    const open = toggleNotesPanel(setModeAction(initialWorkspaceState(), "annotate"));
    expect(toggleNotesPanel(open)).toMatchObject({ mode: "annotate", frame: { notesOpen: false } });
    expect(toggleSearch(toggleSearch(open))).toMatchObject({ mode: "annotate", searchOpen: false });
  });
});
