// One mounted page of the page view, inside its slot (PageSlots): its
// pictures (usePaperPicture) on its paper (PagePaper), its text
// (usePageText), what lies over the pictures (PageOverlays), what is being
// made on it (PageDrafts), and presses, drags and clicks on it reported to
// the owner (usePagePointer).
import { memo, useLayoutEffect, useMemo } from "react";
import type { Size } from "../shared/geometry";
import { probeSince, probeStart, useRenderProbe } from "../shared/probe";
import type { LayoutItem, ViewPage } from "./layout";
import type { PageHit } from "./PageDressing";
import { PageDrafts } from "./PageDrafts";
import type { PageHandle, PageItemShared } from "./pageItemProps";
import { PageOverlays } from "./PageOverlays";
import { PagePaper, paperClassName } from "./PagePaper";
import { useTextAllowed, type TextGate } from "./textGate";
import { textFrame } from "./textRuns";
import { usePagePointer } from "./usePagePointer";
import { usePageText } from "./usePageText";
import { usePaperPicture } from "./usePaperPicture";

export type PageItemProps = PageItemShared & {
  index: number;
  page: ViewPage;
  item: LayoutItem;
  scrollTop: number;
  scrollLeft: number;
  handle: PageHandle | null;
  /** The search hits on this page. */
  hits?: readonly PageHit[];
  /** The active hit (its index among all hits) when it lies on this page. */
  activeHit?: number | null;
  /** When the page lays its text layer out (always, without one). */
  textGate?: TextGate;
};

export const PageItem = memo(function PageItem(props: PageItemProps) {
  const { index, page, item, handle, editable, readable, tool } = props;
  useRenderProbe("page-render");
  useLayoutEffect(() => {
    probeSince("page-mount", probeStart());
    return () => probeSince("page-unmount", probeStart());
  }, []);
  const { refs, picture, revision } = usePaperPicture(props);
  // Kept stable across scrolling, so the text layer and the marks are not drawn again.
  const paper: Size = useMemo(() => ({ width: item.width, height: item.height }), [item.width, item.height]);
  // The text waits for the picture: the backend answers one command at a time,
  // and a page should be seen before it can be selected.
  // Text-line tools need the page's text too, to lay their marks along its lines.
  const wantsText = !!readable || (!!editable && !!tool?.annotation);
  const text = usePageText(handle, page, revision, wantsText && (picture.drawn || picture.error !== null));
  const textAllowed = useTextAllowed(props.textGate, index);
  const { shownWidthPt, shownHeightPt, ownRotationDeg } = item;
  const { theta, unrotated } = useMemo(
    () => textFrame({ shownWidthPt, shownHeightPt }, ownRotationDeg, page.rotationDeg),
    [shownWidthPt, shownHeightPt, ownRotationDeg, page.rotationDeg],
  );
  const pointer = usePagePointer({ ...props, runs: text.runs, theta, unrotated });

  return (
    <PagePaper
      index={index}
      item={item}
      paper={paper}
      rotationDeg={page.rotationDeg}
      refs={refs}
      className={paperClassName({ ...props, drawn: picture.drawn })}
      error={picture.error}
      onPointerDown={pointer.onPointerDown}
      onClick={pointer.onClick}
    >
      <PageOverlays
        {...props}
        paper={paper}
        theta={theta}
        unrotated={unrotated}
        text={text}
        textAllowed={textAllowed}
      />
      <PageDrafts {...props} paper={paper} draft={pointer.draft} />
    </PagePaper>
  );
});
