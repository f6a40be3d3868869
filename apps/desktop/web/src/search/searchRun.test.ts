import { describe, expect, it, vi } from "vitest";
import type { SearchHit } from "../engine/wire";
import { createRunCounter, mapHits, orderHits, planSearchKey, searchHandles, stepIndex } from "./searchRun";

const hit = (page: number, x = 0, y = 0, context = ""): SearchHit => ({ page, x, y, width: 10, height: 10, context });
const plan = (...pages: Array<[number, number, number?]>) =>
  pages.map(([source, pageIndex, rotationDeg = 0]) => ({ source, pageIndex, rotationDeg }));

describe("mapping hits to plan positions", () => {
  it("drops hits on unplanned pages and lists a twice-planned page once, at its first position", () => {
    const pages = plan([1, 2], [1, 0], [1, 2]);
    expect(mapHits(1, [hit(0), hit(1), hit(2)], pages).map((h) => h.page)).toEqual([1, 0]);
    expect(mapHits(2, [hit(0)], pages)).toEqual([]);
  });
});

describe("reading order", () => {
  const flat = () => ({ deg: 0, unrotated: { width: 100, height: 200 } });
  it.each([
    ["higher first", [hit(0, 0, 10, "low"), hit(0, 0, 150, "high")], ["high", "low"]],
    ["left first on a line", [hit(0, 60, 50, "right"), hit(0, 5, 50, "left")], ["left", "right"]],
    ["plan position first", [hit(1, 0, 190, "p1"), hit(0, 0, 0, "p0")], ["p0", "p1"]],
  ])("%s", (_name, hits, order) => {
    expect(orderHits(hits as SearchHit[], flat).map((h) => h.context)).toEqual(order);
  });

  it("reads a page turned 90 degrees as it is shown", () => {
    // Turned a quarter clockwise: the unrotated left edge becomes the top.
    const turned = () => ({ deg: 90, unrotated: { width: 100, height: 200 } });
    const hits = [hit(0, 80, 100, "unrotated right"), hit(0, 5, 100, "unrotated left")];
    expect(orderHits(hits, turned).map((h) => h.context)).toEqual(["unrotated left", "unrotated right"]);
    const sideways = [hit(0, 5, 20, "low left"), hit(0, 80, 150, "high right")];
    expect(orderHits(sideways, turned).map((h) => h.context)).toEqual(["low left", "high right"]);
  });
});

describe("asking the handles", () => {
  it("asks the second document only for what is left of 300, and stops at the limit", async () => {
    const first = { search: vi.fn(async () => Array.from({ length: 280 }, () => hit(0))) };
    const second = { search: vi.fn(async () => Array.from({ length: 20 }, () => hit(0))) };
    const third = { search: vi.fn(async () => [hit(0)]) };
    const handles = new Map([
      [1, first],
      [2, second],
      [3, third],
    ]);
    const hits = await searchHandles(handles, plan([1, 0], [2, 0], [3, 0]), "a", { matchCase: true, wholeWord: false });
    expect(first.search).toHaveBeenCalledWith("a", { matchCase: true, wholeWord: false }, 300);
    expect(second.search).toHaveBeenCalledWith("a", { matchCase: true, wholeWord: false }, 20);
    expect(third.search).not.toHaveBeenCalled();
    expect(hits).toHaveLength(300);
  });
});

describe("stepping", () => {
  it.each([
    [null, 1, 5, 0],
    [null, -1, 5, 4],
    [4, 1, 5, 0],
    [0, -1, 5, 4],
    [2, 1, 5, 3],
    [null, 1, 0, null],
  ])("from %s by %s among %s -> %s", (active, direction, count, picked) => {
    expect(stepIndex(active, direction, count)).toBe(picked);
  });
});

describe("when a search runs again", () => {
  it("the key changes with the planned pages and their turns only", () => {
    const a = plan([1, 0], [1, 1]);
    expect(planSearchKey(a)).toBe(planSearchKey(plan([1, 0], [1, 1])));
    expect(planSearchKey(a)).not.toBe(planSearchKey(plan([1, 1], [1, 0])));
    expect(planSearchKey(a)).not.toBe(planSearchKey(plan([1, 0], [1, 1, 90])));
  });

  it("only the latest run counts", () => {
    const runs = createRunCounter();
    const old = runs.start();
    const latest = runs.start();
    expect(runs.isLatest(old)).toBe(false);
    expect(runs.isLatest(latest)).toBe(true);
  });
});
