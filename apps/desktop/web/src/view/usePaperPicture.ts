// The picture on a mounted page's paper: keyed by the page's edit counter,
// asked for and drawn into the paper's canvases (pictures/usePagePicture.ts),
// and a page that cannot be drawn told to the owner once per failure, so the
// status line can name its file.
import { useEffect, useRef, type RefObject } from "react";
import type { LayoutItem, ViewPage } from "./layout";
import type { PageHandle } from "./pageItemProps";
import type { PageItemShared } from "./pageItemProps";
import { bitmapKey } from "./pictures/stores";
import { usePagePicture } from "./pictures/usePagePicture";

/** The paper, the turned box the base canvas is put in, and the tile canvas. */
export type PaperRefs = {
  paper: RefObject<HTMLDivElement | null>;
  turn: RefObject<HTMLDivElement | null>;
  tile: RefObject<HTMLCanvasElement | null>;
};

type Options = Pick<PageItemShared, "revisions" | "onPageFailed"> & {
  index: number;
  page: ViewPage;
  item: LayoutItem;
  handle: PageHandle | null;
  scrollTop: number;
  scrollLeft: number;
};

export function usePaperPicture({
  index,
  page,
  item,
  handle,
  revisions,
  onPageFailed,
  scrollTop,
  scrollLeft,
}: Options) {
  const paper = useRef<HTMLDivElement>(null);
  const turn = useRef<HTMLDivElement>(null);
  const tile = useRef<HTMLCanvasElement>(null);
  const refs: PaperRefs = { paper, turn, tile };
  const revision = revisions?.get(`${page.source}:${page.pageIndex}`) ?? 0;
  const pageKey = bitmapKey(page.source, page.pageIndex, revision);
  const picture = usePagePicture(refs, {
    handle,
    pageIndex: page.pageIndex,
    rotationDeg: page.rotationDeg,
    width: item.width,
    height: item.height,
    pageKey,
    scrollTop,
    scrollLeft,
  });
  const failed = useRef(onPageFailed);
  failed.current = onPageFailed;
  useEffect(() => {
    if (picture.error !== null) failed.current?.(index, picture.error);
  }, [picture.error, index]);
  return { refs, picture, revision };
}
