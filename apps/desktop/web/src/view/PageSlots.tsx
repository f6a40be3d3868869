// The page canvas's fixed frame: every page has a slot at its place, and the
// slots stand in groups of GROUP_SIZE pages. WebKit paints again every tile
// it keeps of the scrolled layer whenever a positioned element is taken out
// of that layer, however far off screen, and not when one is taken out of a
// contained box away from the tiles. So the groups stay for as long as the
// layout does, a page is mounted and dropped inside its slot, and a group's
// slots are dropped only once the group lies a whole group away from the
// mounted pages.
import type { ReactNode } from "react";
import { SHADOW_BELOW, SLOT_ABOVE, type LayoutItem } from "./layout";

export const GROUP_SIZE = 32;

export type PageSlotsProps = {
  items: readonly LayoutItem[];
  /** The canvas height: no slot reaches past it, or the view could scroll further than its pages. */
  end: number;
  /** Whether a plan position has a place in the layout (one page alone shows only that page). */
  placed: (position: number) => boolean;
  /** The mounted plan positions, first to last (last < first: none). */
  first: number;
  last: number;
  /** The mounted page at a plan position. */
  page: (position: number) => ReactNode;
};

const px = (value: number) => `${value}px`;
const slotTop = (item: LayoutItem) => item.top - SLOT_ABOVE;

export function PageSlots({ items, end, placed, first, last, page }: PageSlotsProps) {
  // A slot holds its page's whole shadow: what lies outside it is not painted.
  const slotBottom = (item: LayoutItem) => Math.min(item.top + item.height + SHADOW_BELOW, end);
  const liveFrom = Math.floor(first / GROUP_SIZE) - 1;
  const liveTo = last < first ? liveFrom : Math.floor(last / GROUP_SIZE) + 1;
  const groups = [];
  for (let group = 0; group * GROUP_SIZE < items.length; group += 1) {
    const from = group * GROUP_SIZE;
    const to = Math.min(items.length, from + GROUP_SIZE);
    let top = Infinity;
    let bottom = -Infinity;
    for (let i = from; i < to; i += 1) {
      if (!placed(i)) continue;
      top = Math.min(top, slotTop(items[i]));
      bottom = Math.max(bottom, slotBottom(items[i]));
    }
    if (top > bottom) top = bottom = 0;
    const slots = [];
    if (group >= liveFrom && group <= liveTo) {
      for (let i = from; i < to; i += 1) {
        if (!placed(i)) continue;
        const item = items[i];
        slots.push(
          <div
            key={i}
            className="page-slot"
            style={{ top: px(slotTop(item) - top), height: px(slotBottom(item) - slotTop(item)) }}
          >
            {i >= first && i <= last && page(i)}
          </div>,
        );
      }
    }
    groups.push(
      <div key={group} className="page-group" style={{ top: px(top), height: px(bottom - top) }}>
        {slots}
      </div>,
    );
  }
  return groups;
}
