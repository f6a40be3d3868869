// The side column (thumbnails, outline, marks, contact sheet) and the page grid.
export {
  thumbKey,
  ThumbnailRenderer,
  THUMBNAIL_CAPACITY,
  type ThumbnailRequest,
  type ThumbnailSource,
} from "./thumbnails";
export { Sidebar, SIDEBAR_MODES, PAGE_LAYOUTS, type SidebarMode, type SidebarProps } from "./Sidebar";
export { PageSidebar, ContactSheet, type PageListProps } from "./PageSidebar";
export {
  OutlinePanel,
  MarksPanel,
  activeOutlineEntry,
  type MarkItem,
  type MarksPanelProps,
  type OutlinePanelProps,
} from "./OutlinePanel";
export { ThumbPicture } from "./ThumbPicture";
export { PageGrid, type PageGridProps } from "./grid/PageGrid";
