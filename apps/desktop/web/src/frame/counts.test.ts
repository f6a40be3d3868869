import { describe, expect, it } from "vitest";
import { translator } from "../i18n";
import { initialWorkspaceState } from "../workspace/state";
import { countsText } from "./counts";

const withPages = (count: number) => {
  const state = initialWorkspaceState();
  const pages = Array.from({ length: count }, (_, i) => ({ source: 1, pageIndex: i, rotationDeg: 0, key: i + 1 }));
  return { ...state, lists: { ...state.lists, pages } };
};

describe("the status bar's counts", () => {
  it.each([
    [1, "1 стр.", "1 page"],
    [2, "2 стр.", "2 pp."],
    [21, "21 стр.", "21 pp."],
  ])("%i pages read right in both languages", (count, ru, en) => {
    expect(countsText(withPages(count), translator("ru"))).toBe(ru);
    expect(countsText(withPages(count), translator("en"))).toBe(en);
  });
});
