// What a page of the page view takes from its owner, and the document
// handle's part it reads its page through. PageScroll hands every
// one of these to each mounted page unchanged.
import type { ReactNode } from "react";
import type { DocumentHandle } from "../engine/documentHandle";
import type { Crop, Numbering, Rgb } from "../engine/editPlan";
import type { LinkTarget } from "../engine/wire";
import type { Rect, Size } from "../shared/geometry";
import type { AnnotateTool } from "../workspace/tools";
import type { MarkKind } from "./dragRects";
import type { ViewPage } from "./layout";

/** What a page asks of its document: its picture, its text and its links. */
export type PageHandle = Pick<DocumentHandle, "renderPage" | "pageText" | "pageLinks">;

/**
 * The open text popup: a page (plan position) and the point, fractions from
 * the lower-left corner; a stamp being rewritten brings its own colour.
 */
export type TextDraftView = { page: number; x: number; y: number; value?: string; sizePt?: number; color?: Rgb };

export type PageItemShared = {
  // modes
  editable?: boolean;
  readable?: boolean;
  snapshotMode?: boolean;
  // dressing
  numbering?: Numbering | null;
  crop?: Crop | null;
  /** Edit counters by source page ("source:pageIndex"); a raised counter fetches the page anew. */
  revisions?: ReadonlyMap<string, number>;
  // tools
  /** The annotate tool that is on: what the pointer does on the page. */
  tool?: AnnotateTool | null;
  toolColor?: Rgb;
  pendingSignature?: number | null;
  textDraft?: TextDraftView | null;
  // reports (positions are fractions of the shown page from its lower-left corner)
  onPlaceStamp?: (page: number, x: number, y: number) => void;
  onPlaceText?: (page: number, x: number, y: number) => void;
  onDrawMarkup?: (kind: MarkKind, page: number, rect: Rect) => void;
  /** The rectangle in fractions from the top-left corner. */
  onSnapshot?: (page: number, rect: Rect) => void;
  onTextSubmit?: (text: string, size: number) => void;
  onTextCancel?: () => void;
  onFollowLink?: (documentId: number, target: LinkTarget) => void;
  /** The page's picture could not be made: the error's text form (plan position, text). */
  onPageFailed?: (page: number, error: string) => void;
  /** A click on the page's paper with no tool, no signature to place and nothing under the pointer. */
  onPaperClick?: (page: number) => void;
  /** The mark, ink and object layers of a page, drawn over its text, number, crop and search marks. */
  renderLayers?: (context: PageLayerContext) => ReactNode;
};

/** What the layers of one page are given. */
export type PageLayerContext = {
  /** Plan position. */
  index: number;
  page: ViewPage;
  /** The page box, CSS pixels. */
  paper: Size;
  /** CSS pixels per point. */
  scale: number;
  /** The page's whole turn (own rotation plus planned), degrees 0..359. */
  theta: number;
  /** The page's unrotated size, points. */
  unrotated: Size;
  shownWidthPt: number;
  shownHeightPt: number;
};
