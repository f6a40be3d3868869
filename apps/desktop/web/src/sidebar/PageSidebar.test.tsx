import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { documentSummary } from "../testing";
import { RenderQueue } from "../view/pictures/renderQueue";
import { ContactSheet, PageSidebar, type PageListProps } from "./PageSidebar";
import { ThumbnailRenderer } from "./thumbnails";

// Six pages: every row is there in a page without layout (no scrolling brings one in).
const plan = Array.from({ length: 6 }, (_, pageIndex) => ({ source: 1, pageIndex, rotationDeg: 0 }));
const documents = new Map([[1, documentSummary(6)]]);

/** A list whose selection makes the page current, as the tab does. */
function Tab({ List }: { List: (props: PageListProps) => React.ReactNode }) {
  const [current, setCurrent] = useState(0);
  const [renderer] = useState(() => new ThumbnailRenderer({ queue: new RenderQueue(1), now: () => 0 }));
  return (
    <List plan={plan} documents={documents} renderer={renderer} current={current} onSelect={setCurrent} width={240} />
  );
}

afterEach(cleanup);

describe.each([
  ["the thumbnail column", PageSidebar, ".thumb", 1],
  // 240 px hold three cells a row.
  ["the contact sheet", ContactSheet, ".contact-cell", 3],
] as const)("%s", (_, List, item, columns) => {
  it("is one Tab stop, the current page's; the arrows, Home and End move the page and the focus", () => {
    const { container } = render(<Tab List={List} />);
    const stops = () =>
      [...container.querySelectorAll<HTMLElement>(`${item}[tabindex="0"]`)].map((e) => e.dataset.index);
    const focusedIndex = () => (document.activeElement as HTMLElement | null)?.dataset.index;
    expect(stops()).toEqual(["0"]);
    act(() => container.querySelector<HTMLElement>(`${item}[tabindex="0"]`)!.focus());
    const press = (key: string) => act(() => void fireEvent.keyDown(document.activeElement!, { key }));
    press("ArrowDown");
    expect([stops(), focusedIndex()]).toEqual([[String(columns)], String(columns)]);
    press("ArrowRight");
    expect(focusedIndex()).toBe(String(columns + 1));
    press("End");
    expect([stops(), focusedIndex()]).toEqual([["5"], "5"]);
    press("ArrowDown");
    expect(focusedIndex()).toBe("5");
    press("Home");
    expect([stops(), focusedIndex()]).toEqual([["0"], "0"]);
    // A key the list does not take reaches the tab as before.
    expect(fireEvent.keyDown(document.activeElement!, { key: "Delete" })).toBe(true);
  });
});
