import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { LayoutItem } from "./layout";
import { GROUP_SIZE, PageSlots } from "./PageSlots";

const item = (top: number): LayoutItem => ({
  top,
  width: 600,
  height: 800,
  scale: 1,
  shownWidthPt: 600,
  shownHeightPt: 800,
  ownRotationDeg: 0,
  side: 0,
});
const items = Array.from({ length: 2000 }, (_, i) => item(24 + i * 824));
const end = 24 + 2000 * 824 + 15;

function slots(first: number, last: number, placed = (_: number) => true) {
  const page = (i: number) => <div className="page-cell" data-page={i + 1} />;
  return render(<PageSlots items={items} end={end} placed={placed} first={first} last={last} page={page} />);
}

const top = (element: Element) => parseFloat((element as HTMLElement).style.top);

describe("the page slots", () => {
  it("keep every group, slots only in the groups at and beside the mounted pages, and pages only in their slots", () => {
    const view = slots(1000, 1002);
    const groups = view.container.querySelectorAll(".page-group");
    expect(groups).toHaveLength(Math.ceil(2000 / GROUP_SIZE));
    const live = Math.floor(1000 / GROUP_SIZE);
    const withSlots = [...groups].flatMap((group, g) => (group.childElementCount > 0 ? [g] : []));
    expect(withSlots).toEqual([live - 1, live, live + 1]);
    expect(view.container.querySelectorAll(".page-slot")).toHaveLength(3 * GROUP_SIZE);
    const cells = [...view.container.querySelectorAll<HTMLElement>(".page-cell")];
    expect(cells.map((cell) => cell.dataset.page)).toEqual(["1001", "1002", "1003"]);
    // Each slot sits at its page, half a gap above it.
    for (const cell of cells) {
      const slot = cell.parentElement!;
      expect(top(slot.parentElement!) + top(slot)).toBe(items[Number(cell.dataset.page) - 1].top - 12);
    }
  });

  it("drop a page inside its slot and leave the groups in place when the mounted pages move", () => {
    const view = slots(0, 2);
    const groups = [...view.container.querySelectorAll(".page-group")];
    const firstSlot = view.container.querySelector(".page-slot");
    view.rerender(
      <PageSlots
        items={items}
        end={end}
        placed={() => true}
        first={3}
        last={5}
        page={(i) => <div className="page-cell" data-page={i + 1} />}
      />,
    );
    expect([...view.container.querySelectorAll(".page-group")]).toEqual(groups);
    expect(view.container.querySelector(".page-slot")).toBe(firstSlot);
    expect(firstSlot!.childElementCount).toBe(0);
  });

  it("place one page alone without the others stretching the canvas", () => {
    const view = slots(40, 40, (i) => i === 40);
    const slot = view.container.querySelector(".page-slot")!;
    expect(view.container.querySelectorAll(".page-slot")).toHaveLength(1);
    expect(top(slot.parentElement!) + top(slot)).toBe(items[40].top - 12);
    const empty = [...view.container.querySelectorAll<HTMLElement>(".page-group")].filter(
      (g) => g !== slot.parentElement,
    );
    expect(empty.every((group) => group.style.height === "0px")).toBe(true);
  });

  it("hold each page's whole shadow, below the gap, but reach no further than the canvas", () => {
    const bottomOf = (slot: Element) =>
      top(slot.parentElement!) + top(slot) + parseFloat((slot as HTMLElement).style.height);
    const middle = slots(40, 40).container.querySelector('.page-cell[data-page="41"]')!.parentElement!;
    expect(bottomOf(middle)).toBe(items[40].top + 800 + 39);
    const lastCell = slots(1999, 1999).container.querySelector('.page-cell[data-page="2000"]')!;
    expect(bottomOf(lastCell.parentElement!)).toBe(end);
    const short = render(
      <PageSlots items={[item(24)]} end={850} placed={() => true} first={0} last={0} page={() => null} />,
    );
    const group = short.container.querySelector<HTMLElement>(".page-group")!;
    expect(top(group) + parseFloat(group.style.height)).toBe(850);
  });
});
