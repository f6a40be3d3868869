import { afterEach, describe, expect, it } from "vitest";
import { bringSelectionBack, putSelectionAway } from "./tabSelection";

function panels() {
  document.body.innerHTML = `<div id="a"><span>first tab's words</span></div><div id="b"><span>second tab</span></div>`;
  const a = document.getElementById("a")!;
  const b = document.getElementById("b")!;
  return { a, b, words: a.querySelector("span")!.firstChild as Text };
}

afterEach(() => {
  getSelection()?.removeAllRanges();
  document.body.innerHTML = "";
});

describe("a tab's selection while the tab is put away", () => {
  it("leaves nothing selected while hidden and comes back as it was, backwards too", () => {
    const { a, words } = panels();
    getSelection()!.setBaseAndExtent(words, 11, words, 6);
    const kept = putSelectionAway(a);
    expect(getSelection()!.rangeCount).toBe(0);
    bringSelectionBack(a, kept);
    const back = getSelection()!;
    expect(back.toString()).toBe("tab's");
    expect([back.anchorOffset, back.focusOffset]).toEqual([11, 6]);
  });

  it("keeps nothing of a selection in another tab, or of none", () => {
    const { b, words } = panels();
    getSelection()!.setBaseAndExtent(words, 0, words, 5);
    expect(putSelectionAway(b)).toBeNull();
    expect(getSelection()!.toString()).toBe("first");
    getSelection()!.collapse(words, 2);
    expect(putSelectionAway(b)).toBeNull();
  });

  it("brings back nothing whose text has gone from the tab or grown shorter", () => {
    const { a, words } = panels();
    getSelection()!.setBaseAndExtent(words, 0, words, 17);
    const kept = putSelectionAway(a);
    words.data = "short";
    bringSelectionBack(a, kept);
    expect(getSelection()!.rangeCount).toBe(0);
    words.remove();
    bringSelectionBack(a, kept);
    expect(getSelection()!.rangeCount).toBe(0);
  });
});
