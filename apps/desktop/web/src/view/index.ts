// The page view: PageScroll, PageItem, the text layer, page pictures and region tiles.
export { PageScroll, type PageScrollProps } from "./PageScroll";
export { PageItem, type PageItemProps, type PageHandle } from "./PageItem";
export type { PageItemShared, PageLayerContext, TextDraftView } from "./pageItemProps";
export { TextLayer } from "./TextLayer";
export { TextPopup, TEXT_SIZES } from "./TextPopup";
export { LINK_SCHEMES, safeLinkUrl, linkTitle } from "./links";
export { runSeparator, runStretch } from "./textRuns";
export { DRAG_TOOLS, TYPING_TOOLS, markRect, snapshotRect, type MarkKind } from "./dragRects";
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
export type { ScrollMemo } from "./usePositioning";
export { bitmapKey } from "./pictures/stores";
export { renderQueue } from "./pictures/renderQueue";
