// Which pages of the page view are mounted: those near the visible part (the
// current page alone in the single layout), none before the view is measured.
// A scroll renders the view again only when it mounts other pages or a
// mounted page follows the offsets (one drawn with tiles): rendering it on
// every scrolled frame was most of the page's own work while scrolling.
import { useRef } from "react";
import { pixelRatio } from "../shared/raster";
import { mountedRange, type LayoutItem, type PageLayout, type ViewPage } from "./layout";
import { picturePlan } from "./pictures/planning";
import type { ViewSize } from "./useViewSize";

export type MountedPages = {
  /** The mounted plan positions, first to last (last < first: none). */
  first: number;
  last: number;
  /** Whether the page at a plan position is drawn with tiles, which follow the scroll offsets. */
  tiled: (position: number) => boolean;
  /** Whether the view scrolled to `top` renders otherwise: other pages mounted, or a mounted page tiled. */
  changesAt: (top: number) => boolean;
};

type Options = {
  plan: readonly ViewPage[];
  items: readonly LayoutItem[];
  /** The offset the view renders from. */
  top: number;
  view: ViewSize;
  pageLayout: PageLayout;
  current: number;
};

export function useMountedPages({ plan, items, top, view, pageLayout, current }: Options): MountedPages {
  // Nothing is mounted before the view is measured: a page laid out for a view
  // of no width would ask for a picture of the smallest size first.
  const [first, last] = view.width > 0 ? mountedRange(items, top, view.height, pageLayout, current) : [0, -1];
  const ratio = pixelRatio();
  const tiled = (i: number) => {
    const page = plan[i];
    const item = items[i];
    return !!page && !!item && picturePlan(page.rotationDeg, item.width, item.height, ratio).tiled;
  };
  // What a scroll event needs to know whether the view would change: the
  // pages mounted now, and whether one of them follows the offsets.
  const mounted = useRef({ first, last, tiled: false, items, viewHeight: view.height });
  let anyTiled = false;
  for (let i = first; i <= last && !anyTiled; i += 1) anyTiled = tiled(i);
  mounted.current = { first, last, tiled: anyTiled, items, viewHeight: view.height };
  const changesAt = (at: number) => {
    const now = mounted.current;
    const range = mountedRange(now.items, at, now.viewHeight, pageLayout, current);
    return now.tiled || range[0] !== now.first || range[1] !== now.last;
  };
  return { first, last, tiled, changesAt };
}
