// The pages mode's stage: every planned page as a cell with a small
// picture. Pages are selected with the mouse or the keyboard, dragged to a
// new place, opened by a double click, cut into separate files, and signed.
import {
  memo,
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type MouseEvent,
  type PointerEvent,
  type ReactNode,
} from "react";
import type { DocumentSummary } from "../../engine/wire";
import { fill, useT } from "../../i18n";
import { clientToFraction, contentBox } from "../../shared/geometry";
import { pixelRatio } from "../../shared/raster";
import type { ViewPage } from "../../view/layout";
import { forScreen, planPageAspect } from "../sheetMetrics";
import { failureReason, useThumbFailure } from "../thumbFailure";
import { ThumbPicture } from "../ThumbPicture";
import { thumbKey, type ThumbnailRenderer } from "../thumbnails";
import {
  clickSelection,
  gridColumns,
  GRID_PICTURE_WIDTH,
  keySelection,
  paperBox,
  PITCH_X,
  PITCH_Y,
  scrollForCell,
  visibleCells,
} from "./gridGeometry";
import { useGridDrag } from "./useGridDrag";
import { useRowsInView } from "./useRowsInView";

export type PageGridProps = {
  plan: readonly ViewPage[];
  documents: ReadonlyMap<number, Pick<DocumentSummary, "label" | "pages">>;
  renderer: ThumbnailRenderer;
  selection: ReadonlySet<number>;
  onSelectionChange: (selection: Set<number>) => void;
  /** Moves the selected pages to an insertion position 0..page count. */
  onReorder: (position: number) => void;
  /** Id of a signature waiting to be placed, or null. */
  pendingSignature: number | null;
  /** x, y: fractions of the page from its lower-left corner. */
  onPlaceStamp: (position: number, x: number, y: number) => void;
  cuts: ReadonlySet<number>;
  onToggleCut: (position: number) => void;
  onOpenPage: (position: number) => void;
  /** Edit counters by source page ("source:pageIndex"). */
  revisions?: ReadonlyMap<string, number>;
  /** The stamps of a page over its paper box (the stamp layer with its selection and callbacks). */
  renderStamps?: (position: number, paper: { width: number; height: number }) => ReactNode;
  /** The scroll offset to show first (the grid's own, kept while it was away). */
  initialScrollTop?: number;
  /** Every scroll offset of the grid. */
  onScrollTop?: (top: number) => void;
};

export function PageGrid(props: PageGridProps) {
  const t = useT();
  const { plan, documents, renderer, selection, onSelectionChange, revisions } = props;
  const view = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  const anchor = useRef<number | null>(null);
  const count = plan.length;
  // Each cell has an id, so the grid can tell assistive technology which one the keys are on.
  const cellIds = useId();

  useEffect(() => {
    const element = view.current;
    if (!element) return;
    // The grid's padding (14 px each side) is not room for cells.
    const measure = () => setWidth(element.clientWidth - 2 * 14);
    measure();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => observer?.disconnect();
  }, []);

  // The grid comes back where it was left, once its width gives it its height.
  const restored = useRef(false);
  useLayoutEffect(() => {
    const element = view.current;
    if (restored.current || !element || width <= 0) return;
    restored.current = true;
    element.scrollTop = props.initialScrollTop ?? 0;
  }, [width, props.initialScrollTop]);
  const onScrollTop = useRef(props.onScrollTop);
  useEffect(() => {
    onScrollTop.current = props.onScrollTop;
  });
  const dragHeld = useRef(false);
  const rows = useRowsInView(view, restored, dragHeld, onScrollTop);

  const columns = gridColumns(width);
  const { first, last } = visibleCells(rows.top * PITCH_Y, rows.height, columns, count);
  const pictureWidth = forScreen(GRID_PICTURE_WIDTH, pixelRatio());
  const keyOf = (page: ViewPage) => pictureKeyOf(page, pictureWidth, revisions);

  useEffect(() => {
    const middle = (first + last) / 2;
    const list = [];
    for (let i = first; i <= last; i += 1) {
      const page = plan[i];
      list.push({
        key: pictureKeyOf(page, pictureWidth, revisions),
        source: page.source,
        pageIndex: page.pageIndex,
        width: pictureWidth,
        priority: Math.abs(i - middle),
      });
    }
    renderer.request(list);
    // Asked again only when the range, the plan, the pictures' width or an edit counter change.
  }, [renderer, plan, first, last, pictureWidth, revisions]);

  const drag = useGridDrag({
    view,
    columns,
    count,
    onDragStart: (pressed) => {
      if (!selection.has(pressed)) {
        anchor.current = pressed;
        onSelectionChange(new Set([pressed]));
      }
    },
    onDrop: (position) => props.onReorder(position),
  });
  useEffect(() => {
    dragHeld.current = drag.dragging;
  });

  // A click reads the selection of the last drawing, so the cells keep one function for it.
  const clickTools = useRef({ selection, onSelectionChange, takeSwallowedClick: drag.takeSwallowedClick });
  useEffect(() => {
    clickTools.current = { selection, onSelectionChange, takeSwallowedClick: drag.takeSwallowedClick };
  });
  const onCellClick = useCallback((position: number, event: MouseEvent) => {
    const { selection, onSelectionChange, takeSwallowedClick } = clickTools.current;
    if (takeSwallowedClick()) return;
    const next = clickSelection({ selection, anchor: anchor.current }, position, {
      shift: event.shiftKey,
      toggle: event.ctrlKey || event.metaKey,
    });
    anchor.current = next.anchor;
    onSelectionChange(new Set(next.selection));
  }, []);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      if (anchor.current !== null) {
        event.preventDefault();
        props.onOpenPage(anchor.current);
      }
      return;
    }
    const next = keySelection({ selection, anchor: anchor.current }, event.key, event.shiftKey, columns, count);
    if (!next) return;
    event.preventDefault();
    anchor.current = next.anchor;
    onSelectionChange(new Set(next.selection));
    const element = view.current;
    const target = element ? scrollForCell(next.target, columns, element.scrollTop, element.clientHeight) : null;
    if (element && target !== null) element.scrollTop = target;
  };

  const several = documents.size > 1;
  const cells: ReactNode[] = [];
  for (let i = first; i <= last; i += 1) {
    const page = plan[i];
    const classes = ["cell"];
    if (selection.has(i)) classes.push("selected");
    if (props.pendingSignature !== null) classes.push("placing");
    if (props.cuts.has(i)) classes.push("cut");
    if (drag.drop === i) classes.push("drop-before");
    if (drag.drop === i + 1) classes.push("drop-after");
    if (drag.dragging && selection.has(i)) classes.push("dragged");
    cells.push(
      <GridCell
        key={i}
        id={`${cellIds}-${i}`}
        position={i}
        left={(i % columns) * PITCH_X}
        top={Math.floor(i / columns) * PITCH_Y}
        page={page}
        className={classes.join(" ")}
        label={several ? documents.get(page.source)?.label : undefined}
        aspect={planPageAspect(page, documents)}
        renderer={renderer}
        pictureKey={keyOf(page)}
        cut={props.cuts.has(i)}
        placing={props.pendingSignature !== null}
        onPress={drag.press}
        onClick={onCellClick}
        onOpenPage={props.onOpenPage}
        onToggleCut={props.onToggleCut}
        onPlaceStamp={props.onPlaceStamp}
        renderStamps={props.renderStamps}
      />,
    );
  }

  return (
    <div
      ref={view}
      className={drag.dragging ? "page-grid dragging" : "page-grid"}
      tabIndex={0}
      role="listbox"
      aria-multiselectable="true"
      aria-label={t("Страницы документа")}
      aria-activedescendant={
        anchor.current !== null && anchor.current >= first && anchor.current <= last
          ? `${cellIds}-${anchor.current}`
          : undefined
      }
      onPointerDownCapture={(event) => {
        // Focus a press gave shows no frame; the keys show it again.
        event.currentTarget.dataset.focusBy = "pointer";
      }}
      onKeyDown={(event) => {
        delete event.currentTarget.dataset.focusBy;
        onKeyDown(event);
      }}
    >
      <div
        className="page-grid-canvas"
        style={{ width: `${columns * PITCH_X - 14}px`, height: `${Math.ceil(count / columns) * PITCH_Y}px` }}
      >
        {cells}
      </div>
    </div>
  );
}

/** The key of a cell's picture: its page, drawn at this width, as of the page's edit counter. */
const pictureKeyOf = (page: ViewPage, width: number, revisions: ReadonlyMap<string, number> | undefined) =>
  thumbKey(page.source, page.pageIndex, width, revisions?.get(`${page.source}:${page.pageIndex}`) ?? 0);

type GridCellProps = {
  id: string;
  position: number;
  left: number;
  top: number;
  page: ViewPage;
  className: string;
  label?: string;
  aspect: number;
  renderer: ThumbnailRenderer;
  pictureKey: string;
  cut: boolean;
  placing: boolean;
  onPress: (position: number, event: PointerEvent<HTMLElement>) => void;
  onClick: (position: number, event: MouseEvent) => void;
  onOpenPage: (position: number) => void;
  onToggleCut: (position: number) => void;
  onPlaceStamp: (position: number, x: number, y: number) => void;
  renderStamps?: (position: number, paper: { width: number; height: number }) => ReactNode;
};

const GridCell = memo(function GridCell(props: GridCellProps) {
  const t = useT();
  const { position, page, aspect, placing } = props;
  const paper = paperBox(aspect);
  const failure = useThumbFailure(props.renderer, props.pictureKey);
  // Named by its page and what is done to it; whether it is selected, the option says itself.
  const name = [
    fill(t("Страница {n}"), { n: position + 1 }),
    failure !== undefined ? fill(t("не удалось показать: {reason}"), { reason: failureReason(failure, t) }) : null,
    page.rotationDeg !== 0 ? fill(t("повёрнута на {deg}°"), { deg: page.rotationDeg }) : null,
    props.cut ? t("разрез перед ней") : null,
    props.label ?? null,
  ]
    .filter((part) => part !== null)
    .join(", ");
  return (
    <div
      id={props.id}
      aria-label={name}
      className={props.className}
      style={{ position: "absolute", left: `${props.left}px`, top: `${props.top}px` }}
      role="option"
      aria-selected={props.className.includes("selected")}
      title={t("Потяните, чтобы переставить. Двойной щелчок открывает страницу")}
      data-position={position}
      onPointerDown={(event) => props.onPress(position, event)}
      onClick={(event) => props.onClick(position, event)}
      onDoubleClick={() => props.onOpenPage(position)}
    >
      {position > 0 && (
        <button
          type="button"
          className={props.cut ? "cut-handle on" : "cut-handle"}
          title={props.cut ? t("Убрать разрез") : t("Разрезать здесь")}
          aria-label={props.cut ? t("Убрать разрез") : t("Разрезать здесь")}
          onClick={(event) => {
            event.stopPropagation();
            props.onToggleCut(position);
          }}
          onDoubleClick={(event) => event.stopPropagation()}
        >
          ✂
        </button>
      )}
      <div
        className="cell-paper"
        style={{ width: `${paper.width}px`, height: `${paper.height}px` }}
        onClick={(event) => {
          if (!placing) return;
          event.stopPropagation();
          const at = clientToFraction(event.clientX, event.clientY, contentBox(event.currentTarget));
          props.onPlaceStamp(position, at.x, at.y);
        }}
      >
        <ThumbPicture
          renderer={props.renderer}
          pictureKey={props.pictureKey}
          width={paper.width}
          height={paper.height}
          rotationDeg={page.rotationDeg}
          pendingLabel={t("Страница отрисовывается")}
        />
        {props.renderStamps?.(position, paper)}
      </div>
      <div className="cell-label" title={props.label}>
        <span>{position + 1}</span>
        {page.rotationDeg !== 0 && <span>{page.rotationDeg}°</span>}
        {props.label && <span className="cell-document">{props.label}</span>}
      </div>
    </div>
  );
});
