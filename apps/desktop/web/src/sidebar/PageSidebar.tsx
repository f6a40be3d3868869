// The side column's page thumbnails and its contact sheet: only the rows
// near the view exist; pictures are asked for nearest the current page first.
import {
  useEffect,
  useEffectEvent,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent as ReactKeyboardEvent,
  type ReactNode,
  type RefObject,
} from "react";
import { flushSync } from "react-dom";
import { fill, useT } from "../i18n";
import { pixelRatio } from "../shared/raster";
import type { ViewPage } from "../view/layout";
import {
  anchoredTop,
  contactMetrics,
  firstPageTallness,
  forScreen,
  listAnchor,
  planPageAspect,
  rowsNearView,
  scrollToRow,
  thumbMetrics,
  type ListAnchor,
  type PlanDocuments,
} from "./sheetMetrics";
import { renderQueue } from "../view/pictures/renderQueue";
import { failureReason, useThumbFailure } from "./thumbFailure";
import { ThumbPicture, useViewport, type ThumbPictureProps } from "./ThumbPicture";
import { thumbKey, type ThumbnailRenderer } from "./thumbnails";

export type PageListProps = {
  plan: readonly ViewPage[];
  documents: PlanDocuments;
  renderer: ThumbnailRenderer;
  /** Plan position of the current page. */
  current: number;
  onSelect: (index: number) => void;
  /** The column's width, CSS pixels. */
  width: number;
  /** Edit counters by source page ("source:pageIndex"). */
  revisions?: ReadonlyMap<string, number>;
};

/** The list follows the current page at the latest this long after it changed (a page slow to draw). */
const FOLLOW_LIMIT_MS = 500;

const keyOf = (page: ViewPage, width: number, revisions?: ReadonlyMap<string, number>) =>
  thumbKey(page.source, page.pageIndex, width, revisions?.get(`${page.source}:${page.pageIndex}`) ?? 0);

/** A list's rows: `pitch` px apart, `columns` pages a row. */
type Rows = { pitch: number; columns: number };

// Asks for the pictures of `positions`, nearest the current page first, and
// keeps the current page's row in view.
function useListPictures(
  props: PageListProps,
  list: RefObject<HTMLDivElement | null>,
  positions: readonly number[],
  renderWidth: number,
  rows: Rows,
  measure: () => void,
) {
  const { plan, renderer, current, revisions } = props;
  const rowOf = (index: number) => ({ top: Math.floor(index / rows.columns) * rows.pitch, height: rows.pitch });
  useRowsKept(list, rows, current, measure);
  // The page the list has followed to: its pictures are asked for nearest it.
  const [followed, setFollowed] = useState(current);
  // The positions are compared by value: a new list of the same pages asks for nothing.
  const wanted = positions.join(",");
  useEffect(() => {
    const asked = wanted === "" ? [] : wanted.split(",").map(Number);
    renderer.request(
      asked
        .filter((i) => plan[i])
        .map((i) => ({
          key: keyOf(plan[i], renderWidth, revisions),
          source: plan[i].source,
          pageIndex: plan[i].pageIndex,
          width: renderWidth,
          priority: Math.abs(i - followed),
        })),
    );
  }, [renderer, plan, wanted, followed, renderWidth, revisions]);

  // Only a new current page moves the list: a new plan or width reads the rows without scrolling.
  // The rows of the new place are laid out with the scroll, in one frame.
  const showPage = useEffectEvent((position: number, inEffect: boolean) => {
    const element = list.current;
    const row = element && plan[position] ? rowOf(position) : null;
    const target = element && row ? scrollToRow(row.top, row.height, element.scrollTop, element.clientHeight) : null;
    if (element && target !== null) element.scrollTop = target;
    const follow = () => {
      measure();
      setFollowed(position);
    };
    if (inEffect) follow();
    else flushSync(follow);
  });
  // The list is placed at once when it comes, and follows a page the reader
  // goes to once the view shows that page painted: after a jump, it was laid
  // out and painted twice (scrolled empty, then its rows) in the frames that
  // paint the whole view and then the page's picture.
  const placed = useRef(false);
  useEffect(() => {
    if (!placed.current) {
      placed.current = true;
      showPage(current, true);
      return;
    }
    let live = true;
    void renderQueue.shownPainted(FOLLOW_LIMIT_MS).then(() => {
      if (live) showPage(current, false);
    });
    return () => {
      live = false;
    };
  }, [current]);
}

// Keeps in place what the list shows when its rows change size (the column
// resized): the current page's row when it is in view, else the page at the
// top, where the same offset would show other pages.
function useRowsKept(list: RefObject<HTMLDivElement | null>, rows: Rows, current: number, measure: () => void) {
  const anchor = useRef<ListAnchor | null>(null);
  const laidOut = useRef(rows);
  const { pitch, columns } = rows;
  useLayoutEffect(() => {
    const element = list.current;
    const was = laidOut.current;
    laidOut.current = { pitch, columns };
    if (!element || !anchor.current || (was.pitch === pitch && was.columns === columns)) return;
    element.scrollTop = anchoredTop(anchor.current, element.clientHeight, pitch, columns);
    measure();
  }, [list, pitch, columns, measure]);
  // Read after every render: the list's offset and the current page as laid out now.
  useLayoutEffect(() => {
    const element = list.current;
    if (element) anchor.current = listAnchor(element.scrollTop, element.clientHeight, pitch, columns, current);
  });
}

/**
 * One Tab stop for the whole list (the current page's button, or the first
 * shown when that one is not), the arrow keys, Home, End and the page keys
 * inside it (roving tab index): the person tabs past a thesis in one step.
 * `step`: how many pages the up and down arrows move (the columns of a row).
 */
function useListKeys(
  list: RefObject<HTMLDivElement | null>,
  props: Pick<PageListProps, "plan" | "current" | "onSelect">,
  positions: readonly number[],
  step: number,
  rowsShown: number,
) {
  const { plan, current, onSelect } = props;
  const follow = useRef(false);
  // The focus follows the page the keys chose, once its button is there.
  useEffect(() => {
    if (!follow.current) return;
    const button = list.current?.querySelector<HTMLElement>(`[data-index="${current}"]`);
    if (!button) return;
    follow.current = false;
    button.focus({ preventScroll: true });
  });
  const tabStop = positions.includes(current) ? current : (positions[0] ?? -1);
  const onKeyDown = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    if (event.ctrlKey || event.metaKey || event.altKey || !(event.target instanceof HTMLButtonElement)) return;
    const last = plan.length - 1;
    const across = step > 1 ? 1 : 0;
    const moves: Record<string, number> = {
      ArrowDown: current + step,
      ArrowUp: current - step,
      ArrowRight: current + (across || 1),
      ArrowLeft: current - (across || 1),
      PageDown: current + step * Math.max(1, rowsShown - 1),
      PageUp: current - step * Math.max(1, rowsShown - 1),
      Home: 0,
      End: last,
    };
    if (!Object.hasOwn(moves, event.key)) return;
    // The tab's own keys (which scroll the page view) are not to run as well.
    event.preventDefault();
    const next = Math.min(last, Math.max(0, moves[event.key]));
    follow.current = true;
    if (next !== current) onSelect(next);
  };
  return { tabStop, onKeyDown };
}

type ThumbButtonProps = ThumbPictureProps & {
  className: string;
  /** Plan position of the page. */
  index: number;
  current: boolean;
  /** The list's one Tab stop. */
  tabStop: boolean;
  title?: string;
  style: CSSProperties;
  onSelect: (index: number) => void;
};

/** One page of a list: named by its number, and by why it could not be drawn when it could not. */
function ThumbButton({ className, index, current, tabStop, title, style, onSelect, ...picture }: ThumbButtonProps) {
  const t = useT();
  const failure = useThumbFailure(picture.renderer, picture.pictureKey);
  const name = fill(t("Страница {n}"), { n: index + 1 });
  const failed =
    failure === undefined ? null : fill(t("не удалось показать: {reason}"), { reason: failureReason(failure, t) });
  return (
    <button
      type="button"
      className={current ? `${className} current` : className}
      aria-current={current ? "page" : undefined}
      data-index={index}
      tabIndex={tabStop ? 0 : -1}
      aria-label={failed ? `${name}, ${failed}` : name}
      title={title}
      style={style}
      onClick={() => onSelect(index)}
    >
      <ThumbPicture {...picture} />
      <span className="thumb-number">{index + 1}</span>
    </button>
  );
}

export function PageSidebar(props: PageListProps) {
  const t = useT();
  const { plan, documents, renderer, current, onSelect, width, revisions } = props;
  const list = useRef<HTMLDivElement>(null);
  const [viewport, measure] = useViewport(list);
  const { itemWidth, renderWidth, rowHeight } = thumbMetrics(width, firstPageTallness(plan, documents));
  const { first, count } = rowsNearView(viewport.top, viewport.height, rowHeight, 3, 6);
  const positions: number[] = [];
  for (let i = first; i < Math.min(plan.length, first + count); i += 1) positions.push(i);
  const pictureWidth = forScreen(renderWidth, pixelRatio());
  useListPictures(props, list, positions, pictureWidth, { pitch: rowHeight, columns: 1 }, measure);
  const keys = useListKeys(list, props, positions, 1, Math.floor(viewport.height / rowHeight));

  return (
    <div ref={list} className="thumb-list" aria-label={t("Страницы документа")} onKeyDown={keys.onKeyDown}>
      <div style={{ position: "relative", height: `${plan.length * rowHeight}px` }}>
        {positions.map((i) => {
          const page = plan[i];
          const aspect = planPageAspect(page, documents);
          return (
            <ThumbButton
              key={i}
              className="thumb"
              index={i}
              current={i === current}
              tabStop={i === keys.tabStop}
              style={{ top: `${i * rowHeight}px`, height: `${rowHeight}px` }}
              onSelect={onSelect}
              renderer={renderer}
              pictureKey={keyOf(page, pictureWidth, revisions)}
              width={itemWidth}
              height={Math.round(itemWidth / aspect)}
              rotationDeg={page.rotationDeg}
            />
          );
        })}
      </div>
    </div>
  );
}

export function ContactSheet(props: PageListProps) {
  const t = useT();
  const { plan, documents, renderer, current, onSelect, width, revisions } = props;
  const list = useRef<HTMLDivElement>(null);
  const [viewport, measure] = useViewport(list);
  const m = contactMetrics(width, firstPageTallness(plan, documents));
  const { first, count } = rowsNearView(viewport.top, viewport.height, m.rowPitch, 2, 4);
  const positions: number[] = [];
  for (let i = first * m.columns; i < Math.min(plan.length, (first + count) * m.columns); i += 1) positions.push(i);
  const pictureWidth = forScreen(m.renderWidth, pixelRatio());
  useListPictures(props, list, positions, pictureWidth, { pitch: m.rowPitch, columns: m.columns }, measure);
  const rows = Math.ceil(plan.length / m.columns);
  const keys = useListKeys(list, props, positions, m.columns, Math.floor(viewport.height / m.rowPitch));

  const cells: ReactNode[] = positions.map((i) => {
    const page = plan[i];
    const aspect = planPageAspect(page, documents);
    const boxHeight = m.cellHeight - 14;
    const paperWidth = Math.min(m.cellWidth, Math.round(boxHeight * aspect));
    return (
      <ThumbButton
        key={i}
        className="contact-cell"
        index={i}
        current={i === current}
        tabStop={i === keys.tabStop}
        title={String(i + 1)}
        style={{
          left: `${(i % m.columns) * (m.cellWidth + 6)}px`,
          top: `${Math.floor(i / m.columns) * m.rowPitch}px`,
          width: `${m.cellWidth}px`,
          height: `${m.cellHeight}px`,
        }}
        onSelect={onSelect}
        renderer={renderer}
        pictureKey={keyOf(page, pictureWidth, revisions)}
        width={paperWidth}
        height={Math.min(boxHeight, Math.round(paperWidth / aspect))}
        rotationDeg={page.rotationDeg}
      />
    );
  });

  return (
    <div ref={list} className="contact-sheet" aria-label={t("Контрольный лист")} onKeyDown={keys.onKeyDown}>
      <div style={{ position: "relative", height: `${rows * m.rowPitch}px` }}>{cells}</div>
    </div>
  );
}
