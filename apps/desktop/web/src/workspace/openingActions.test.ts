import { say, translator } from "../i18n";
import { describe, expect, it } from "vitest";
import { documentSummary } from "../testing";
import {
  appended,
  documentOpened,
  openFailed,
  openFailuresDismissed,
  openFailureLine,
  summaryRead,
} from "./openingActions";
import type { WorkspaceHandle } from "./ports";
import { initialWorkspaceState, type WorkspaceState } from "./state";

const handle = (sourceId: number, pages: number) =>
  ({ sourceId, info: documentSummary(pages, `doc-${sourceId}.pdf`) }) as unknown as WorkspaceHandle;
const opened = (state: WorkspaceState, h: WorkspaceHandle) =>
  documentOpened(state, { handle: h, mode: "replace", status: "открыт" });
const keys = (state: WorkspaceState) => state.lists.pages.map((page) => page.key);

describe("opening actions", () => {
  it("appended pages take keys no page of the tab holds, and the counter moves past them", () => {
    const first = opened(initialWorkspaceState(), handle(1, 3));
    const both = appended({ ...first, current: 2 }, handle(2, 2));
    expect(new Set(keys(both)).size).toBe(5);
    expect(Math.max(...keys(both))).toBeLessThan(both.nextKey);
    expect(both).toMatchObject({ current: 2, dirty: true, status: "открыт" });
    // One undo step puts the plan back as it was before the append.
    expect(both.history.history).toHaveLength(1);
    expect(both.history.history[0]).toMatchObject({ kind: "снимок", snapshot: first.lists });
  });

  it("a document opened alone drops the tab's marks, history and edits, and never reuses a key", () => {
    const busy: WorkspaceState = {
      ...appended(opened(initialWorkspaceState(), handle(1, 4)), handle(2, 1)),
      current: 3,
      selected: { kind: "markup", index: 0 },
      editedSources: new Set([1]),
      annotations: [{ source: 1, pageIndex: 0 } as WorkspaceState["annotations"][number]],
    };
    const alone = opened(busy, handle(3, 2));
    expect([...alone.documents.keys()]).toEqual([3]);
    expect(alone).toMatchObject({ current: 0, dirty: false, selected: null, annotations: [] });
    expect(alone.editedSources.size).toBe(0);
    expect(alone.history.history).toHaveLength(0);
    expect(alone.openingSnapshot).toBe(alone.lists);
    expect(Math.min(...keys(alone))).toBeGreaterThanOrEqual(busy.nextKey);
  });

  it("a summary read by a handle the tab let go changes nothing", () => {
    const old = handle(1, 2);
    const state = opened(opened(initialWorkspaceState(), old), handle(2, 1));
    expect(summaryRead(state, { handle: old, info: documentSummary(5) })).toBe(state);
    const held = state.handles.get(2)!;
    expect(summaryRead(state, { handle: held, info: documentSummary(7) }).documents.get(2)!.pages).toHaveLength(7);
  });

  it("a failed opening is listed by the file's name", () => {
    const empty = openFailed(initialWorkspaceState(), { name: "a.pdf", line: "Файл повреждён" });
    expect(empty).toMatchObject({ passwordPrompt: null, error: "" });
    expect(empty.openFailures.map((f) => say(openFailureLine(f), translator("ru")))).toEqual(["a.pdf: Файл повреждён"]);
    const holding = openFailed(opened(empty, handle(1, 1)), { name: "b.pdf", line: "x" });
    expect(holding.openFailures.map((f) => f.name)).toEqual(["a.pdf", "b.pdf"]);
    expect(openFailuresDismissed(holding).openFailures).toEqual([]);
  });
});
