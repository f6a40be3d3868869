// What lies over a mounted page's pictures, bottom to top: its text layer
// (while readable, once the text gate lets it), the planned page number and
// crop, the search marks, and the owner's layers of marks, ink and objects.
import type { TextAndLinks } from "../engine/textAndLinks";
import type { Size } from "../shared/geometry";
import type { LayoutItem, ViewPage } from "./layout";
import { CropPreview, covers, PageNumber, SearchMarks, type PageHit } from "./PageDressing";
import type { PageItemShared } from "./pageItemProps";
import { TextLayer } from "./TextLayer";

export type PageOverlaysProps = Pick<
  PageItemShared,
  "readable" | "numbering" | "crop" | "onFollowLink" | "renderLayers"
> & {
  /** Plan position. */
  index: number;
  page: ViewPage;
  item: LayoutItem;
  paper: Size;
  theta: number;
  unrotated: Size;
  text: TextAndLinks;
  /** Whether the text gate lets the page lay its text out. */
  textAllowed: boolean;
  hits?: readonly PageHit[];
  activeHit?: number | null;
};

export function PageOverlays(props: PageOverlaysProps) {
  const { index, page, item, paper, theta, unrotated, text } = props;
  return (
    <>
      {props.readable && props.textAllowed && (text.runs.length > 0 || text.links.length > 0) && (
        <TextLayer
          runs={text.runs}
          links={text.links}
          unrotated={unrotated}
          theta={theta}
          paper={paper}
          documentId={page.source}
          onFollowLink={props.onFollowLink}
        />
      )}
      {props.numbering && covers(props.numbering, index) && (
        <PageNumber
          numbering={props.numbering}
          position={index}
          paper={paper}
          shownWidthPt={item.shownWidthPt}
          shownHeightPt={item.shownHeightPt}
        />
      )}
      {props.crop && covers(props.crop, index) && <CropPreview crop={props.crop} paper={paper} />}
      {props.hits && props.hits.length > 0 && (
        <SearchMarks
          hits={props.hits}
          activeHit={props.activeHit}
          theta={theta}
          unrotated={unrotated}
          scale={item.scale}
        />
      )}
      {props.renderLayers?.({
        index,
        page,
        paper,
        scale: item.scale,
        theta,
        unrotated,
        shownWidthPt: item.shownWidthPt,
        shownHeightPt: item.shownHeightPt,
      })}
    </>
  );
}
