// The picture of a page gone to is asked for as soon as the request is made,
// within the key press or click that makes it: the view's layout already
// gives the page's size, while the page itself is mounted only after the tree
// has rendered again and the view has scrolled there. The page, mounted, takes
// the answer on its way (pictures/picturesAhead.ts).
import { useLayoutEffect, useRef, type RefObject } from "react";
import { pixelRatio } from "../shared/raster";
import { hiddenView } from "../shared/hiddenView";
import type { LayoutItem, ViewPage } from "./layout";
import type { PageHandle } from "./pageItemProps";
import { picturePlan } from "./pictures/planning";
import { picturesAhead } from "./pictures/picturesAhead";
import { bitmapKey } from "./pictures/stores";

/**
 * Tells `told` of the page of each request to go to a page while the layout
 * stays as the view last drew it (a zoom or a new plan in the same change
 * would give the page another size); answers a function that stops telling.
 */
export type WatchGoTo = (told: (position: number) => void) => () => void;

type Latest = {
  plan: readonly ViewPage[];
  items: readonly LayoutItem[];
  handles: ReadonlyMap<number, PageHandle>;
  revisions?: ReadonlyMap<string, number>;
  /** The mounted plan positions: those pages ask for their own pictures. */
  first: number;
  last: number;
  viewWidth: number;
};

export function useAskAhead(
  scroller: RefObject<HTMLElement | null>,
  watch: WatchGoTo | undefined,
  latest: Latest,
): void {
  const now = useRef(latest);
  now.current = latest;
  useLayoutEffect(() => {
    if (!watch) return;
    return watch((position) => {
      const { plan, items, handles, revisions, first, last, viewWidth } = now.current;
      const element = scroller.current;
      if (!element || hiddenView(element) || viewWidth === 0) return;
      if (position >= first && position <= last) return;
      const page = plan[position];
      const item = items[position];
      const handle = page && handles.get(page.source);
      if (!page || !item || !handle) return;
      const { baseWidth } = picturePlan(page.rotationDeg, item.width, item.height, pixelRatio());
      const revision = revisions?.get(`${page.source}:${page.pageIndex}`) ?? 0;
      picturesAhead.ask(handle, page.pageIndex, bitmapKey(page.source, page.pageIndex, revision), baseWidth);
    });
  }, [scroller, watch]);
}
