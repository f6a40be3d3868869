// One mounted page of the page view, inside its slot (PageSlots): its
// pictures, its text layer, what the plan lays over it, the layers of marks
// and objects, and clicks and drags on it reported to the owner.
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent, type PointerEvent } from "react";
import type { DocumentHandle } from "../engine/documentHandle";
import { pageTextAndLinks, type TextAndLinks } from "../engine/textAndLinks";
import { backendMessage, fill, say, useT, type Translate } from "../i18n";
import {
  clientToFraction,
  contentBox,
  fractionToBoxPoint,
  turnedSize,
  type BoxRect,
  type Size,
} from "../shared/geometry";
import { probeSince, probeStart, useRenderProbe } from "../shared/probe";
import { dragMarks, snapshotRect } from "./dragRects";
import { SLOT_ABOVE, type LayoutItem, type ViewPage } from "./layout";
import { CropPreview, covers, PageNumber, SearchMarks, type PageHit } from "./PageDressing";
import type { PageItemShared } from "./pageItemProps";
import { bitmapKey } from "./pictures/stores";
import { usePagePicture } from "./pictures/usePagePicture";
import { TextLayer } from "./TextLayer";
import { useTextAllowed, type TextGate } from "./textGate";
import { textFrame } from "./textRuns";
import { TextPopup } from "./TextPopup";
import { usePageDrag, type DragEnds, type DragKind } from "./usePageDrag";

export type PageHandle = Pick<DocumentHandle, "renderPage" | "pageText" | "pageLinks">;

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

const NO_TEXT: TextAndLinks = { runs: [], links: [] };
const ENGINE_PREFIX = "PdfEngineError: ";

/** A failure's reason in the interface's language, without the name of the error's class. */
const errorText = (error: string, t: Translate) =>
  error.startsWith(ENGINE_PREFIX) ? say(backendMessage(error.slice(ENGINE_PREFIX.length)), t) : error;
const px = (value: number) => `${value}px`;

export const PageItem = memo(function PageItem(props: PageItemProps) {
  const { index, page, item, handle, editable, readable, snapshotMode, tool, pendingSignature } = props;
  useRenderProbe("page-render");
  useLayoutEffect(() => {
    probeSince("page-mount", probeStart());
    return () => probeSince("page-unmount", probeStart());
  }, []);
  const t = useT();
  const paperRef = useRef<HTMLDivElement>(null);
  const turnRef = useRef<HTMLDivElement>(null);
  const tileRef = useRef<HTMLCanvasElement>(null);
  const revision = props.revisions?.get(`${page.source}:${page.pageIndex}`) ?? 0;
  const pageKey = bitmapKey(page.source, page.pageIndex, revision);
  // Kept stable across scrolling, so the text layer and the marks are not drawn again.
  const paper: Size = useMemo(() => ({ width: item.width, height: item.height }), [item.width, item.height]);
  const picture = usePagePicture(
    { paper: paperRef, turn: turnRef, tile: tileRef },
    {
      handle,
      pageIndex: page.pageIndex,
      rotationDeg: page.rotationDeg,
      width: item.width,
      height: item.height,
      pageKey,
      scrollTop: props.scrollTop,
      scrollLeft: props.scrollLeft,
    },
  );
  // A page that cannot be drawn is told once per failure, so the status line can name its file.
  const failed = useRef(props.onPageFailed);
  failed.current = props.onPageFailed;
  useEffect(() => {
    if (picture.error !== null) failed.current?.(index, picture.error);
  }, [picture.error, index]);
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

  const dragged = useRef(false);
  const drag = usePageDrag((kind: DragKind, box: BoxRect, size: Size, ends: DragEnds) => {
    dragged.current = true;
    if (kind === "snapshot") {
      const rect = snapshotRect(box, size);
      if (rect) props.onSnapshot?.(index, rect);
      return;
    }
    const shape = tool?.shape;
    if (!shape) return;
    const over = tool.annotation ? { runs: text.runs, theta, unrotated } : null;
    for (const rect of dragMarks(shape, box, size, ends, item.shownHeightPt, over))
      props.onDrawMarkup?.(shape, index, rect);
  });

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    dragged.current = false;
    if (event.button !== 0) return;
    if (snapshotMode) drag.start("snapshot", event);
    else if (editable && tool?.gesture === "drag") drag.start("mark", event);
  };

  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    if (!editable || dragged.current) return;
    const { x, y } = clientToFraction(event.clientX, event.clientY, contentBox(event.currentTarget));
    if (pendingSignature !== null && pendingSignature !== undefined) props.onPlaceStamp?.(index, x, y);
    else if (tool?.gesture === "click") props.onPlaceText?.(index, x, y);
    else if (tool?.gesture === "drag") return;
    else props.onPaperClick?.(index);
  };

  const dragTool = tool?.gesture === "drag" || tool?.gesture === "ink";
  const classes = ["page-paper"];
  if (!picture.drawn) classes.push("busy");
  if (!editable) classes.push("readonly");
  if (editable && pendingSignature != null) classes.push("placing");
  if ((editable && dragTool) || snapshotMode) classes.push("drawing");
  if (editable && tool) classes.push("tool-active");
  if (editable && tool?.gesture === "click") classes.push("typing");

  // The pictures are drawn unturned and turned by the plan's rotation about the page's centre.
  const turned = turnedSize(paper, page.rotationDeg);
  const draft = drag.draft;
  const textDraft = props.textDraft && props.textDraft.page === index ? props.textDraft : null;
  const color = props.toolColor ?? [214, 40, 32];

  return (
    <div className="page-cell" data-page={index + 1} style={{ top: px(SLOT_ABOVE), height: px(item.height) }}>
      {picture.error !== null && (
        <p className="page-view-error" role="alert">
          {fill(t("Не удалось показать страницу: {error}"), { error: errorText(picture.error, t) })}
        </p>
      )}
      <div
        ref={paperRef}
        className={classes.join(" ")}
        hidden={picture.error !== null}
        style={{
          width: px(item.width),
          height: px(item.height),
          left: item.side ? px(item.side * (item.width / 2 + 12)) : undefined,
        }}
        onPointerDown={onPointerDown}
        onClick={onClick}
      >
        <div
          ref={turnRef}
          className="page-turn"
          style={{
            width: px(turned.width),
            height: px(turned.height),
            left: px((item.width - turned.width) / 2),
            top: px((item.height - turned.height) / 2),
            transform: page.rotationDeg ? `rotate(${page.rotationDeg}deg)` : undefined,
          }}
        >
          {/* The base canvas (.page-base) is put first here from the pool of page canvases. */}
          <canvas ref={tileRef} className="page-tile" style={{ visibility: "hidden" }} />
        </div>
        {readable && textAllowed && (text.runs.length > 0 || text.links.length > 0) && (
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
        {draft && (
          <div
            className="markup-draft"
            style={{
              left: px(draft.box.left),
              top: px(draft.box.top),
              width: px(draft.box.width),
              height: px(draft.box.height),
              background:
                draft.kind === "snapshot"
                  ? "transparent"
                  : tool?.makes === "cover"
                    ? "rgba(255, 255, 255, 0.85)"
                    : `rgba(${color.join(", ")}, 0.35)`,
            }}
          />
        )}
        {textDraft && (
          <TextPopup
            left={fractionToBoxPoint(textDraft, paper).x}
            top={fractionToBoxPoint(textDraft, paper).y}
            color={textDraft.color ?? color}
            askSize={tool?.makes === "text"}
            initialText={textDraft.value}
            initialSize={textDraft.sizePt}
            onSubmit={(value, size) => props.onTextSubmit?.(value, size)}
            onCancel={() => props.onTextCancel?.()}
          />
        )}
      </div>
    </div>
  );
});

/** The page's text and links while it is readable; answers for an old key or a page gone are dropped. */
function usePageText(handle: PageHandle | null, page: ViewPage, revision: number, readable: boolean): TextAndLinks {
  const [text, setText] = useState<TextAndLinks>(NO_TEXT);
  useEffect(() => {
    setText(NO_TEXT);
    if (!readable || !handle) return;
    let live = true;
    // A failed read answers no text and no links; it never rejects.
    void pageTextAndLinks(handle, page.source, page.pageIndex, revision).then((answer) => {
      if (live) setText(answer);
    });
    return () => {
      live = false;
    };
  }, [handle, page.source, page.pageIndex, revision, readable]);
  return text;
}
