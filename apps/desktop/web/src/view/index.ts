// The page view: PageScroll, PageItem, the text layer, page pictures and region tiles.
export { PageScroll, type PageScrollProps } from "./PageScroll";
export { PageItem, type PageItemProps } from "./PageItem";
export type { PageHandle } from "./pageItemProps";
export type { PageItemShared, PageLayerContext, TextDraftView } from "./pageItemProps";
export { TextLayer } from "./TextLayer";
export { TextPopup, TEXT_SIZES } from "./TextPopup";
export { LINK_SCHEMES, safeLinkUrl, linkTitle } from "./links";
export { runSeparator, runStretch } from "./textRuns";
export { markRect, snapshotRect, type MarkKind } from "./dragRects";
export {
  PAGE_GAP,
  VIEW_RESERVE,
  LINE_THICKNESS_PT,
  computeLayout,
  type LayoutItem,
  type PageLayout,
  type ViewPage,
  type Zoom,
} from "./layout";
export { bitmapKey } from "./pictures/stores";
export { renderQueue } from "./pictures/renderQueue";
