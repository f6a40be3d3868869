import { say, translator } from "../i18n";
import { describe, expect, it } from "vitest";
import { placeRecalled } from "./sideDataActions";
import { initialWorkspaceState, type WorkspaceState } from "./state";

const tab = (pages: number): WorkspaceState => ({
  ...initialWorkspaceState(),
  lists: {
    pages: Array.from({ length: pages }, (_, i) => ({ source: 1, pageIndex: i, rotationDeg: 0, key: i + 1 })),
    stamps: [],
    markups: [],
    cuts: new Set(),
  },
  scrollMemo: 1200,
  current: 2,
  status: "a.pdf: 10 стр.",
});

describe("the page last read", () => {
  it.each([
    { name: "none kept", page: null, current: 2, status: "a.pdf: 10 стр." },
    { name: "the first page", page: 0, current: 2, status: "a.pdf: 10 стр." },
    { name: "a page the plan no longer has", page: 10, current: 2, status: "a.pdf: 10 стр." },
    { name: "a page of the plan", page: 9, current: 9, status: "Вернулись на страницу 10" },
  ])("$name: the old scroll memory goes, current $current", ({ page, current, status }) => {
    const next = placeRecalled(tab(10), { page });
    expect(next).toMatchObject({ scrollMemo: null, current });
    expect(say(next.status, translator("ru"))).toBe(status);
  });
});
