import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DocumentSummary, SearchHit } from "../engine/wire";
import { deferred } from "../testing";
import { useSearchRun, type SearchInputs, type SearchReport } from "./useSearchRun";

const summary: DocumentSummary = {
  label: "a.pdf",
  byteLen: 1,
  pageCount: 2,
  pages: [0, 1].map((index) => ({ index, widthPt: 100, heightPt: 200, rotationDeg: 0 })),
};
const hit = (page: number, y: number): SearchHit => ({ page, x: 0, y, width: 5, height: 5, context: `${page}:${y}` });

describe("useSearchRun", () => {
  afterEach(cleanup);

  it("runs again when the planned pages change but not for an equal plan, and drops overtaken runs", async () => {
    const answers = [deferred<SearchHit[]>(), deferred<SearchHit[]>()];
    let call = 0;
    const handle = { search: vi.fn(() => answers[call++].promise) };
    const reports: SearchReport[] = [];
    const base: SearchInputs = {
      searchOpen: true,
      query: "word",
      matchCase: false,
      wholeWord: false,
      pages: [
        { source: 1, pageIndex: 0, rotationDeg: 0 },
        { source: 1, pageIndex: 1, rotationDeg: 0 },
      ],
      handles: new Map([[1, handle]]),
      documents: new Map([[1, summary]]),
    };
    const { rerender } = renderHook((inputs: SearchInputs) => useSearchRun(inputs, (r) => reports.push(r)), {
      initialProps: base,
    });
    rerender({ ...base, pages: base.pages.map((p) => ({ ...p })) });
    expect(handle.search).toHaveBeenCalledTimes(1);
    rerender({ ...base, pages: [...base.pages].reverse() });
    expect(handle.search).toHaveBeenCalledTimes(2);
    await act(async () => answers[0].resolve([hit(0, 1)]));
    expect(reports.filter((r) => r.kind === "done")).toHaveLength(0);
    await act(async () => answers[1].resolve([hit(0, 10), hit(1, 10), hit(0, 150)]));
    const done = reports.find((r) => r.kind === "done");
    expect(done).toEqual({
      kind: "done",
      activeHit: 0,
      hits: [
        { ...hit(1, 10), page: 0 },
        { ...hit(0, 150), page: 1 },
        { ...hit(0, 10), page: 1 },
      ],
    });
  });

  it("clears without asking when closed or blank", () => {
    const handle = { search: vi.fn(async () => []) };
    const reports: SearchReport[] = [];
    renderHook(() =>
      useSearchRun(
        {
          searchOpen: true,
          query: "   ",
          matchCase: false,
          wholeWord: false,
          pages: [],
          handles: new Map([[1, handle]]),
          documents: new Map(),
        },
        (r) => reports.push(r),
      ),
    );
    expect(handle.search).not.toHaveBeenCalled();
    expect(reports).toEqual([{ kind: "cleared" }]);
  });
});
