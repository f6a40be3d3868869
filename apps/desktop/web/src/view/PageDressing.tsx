// What the plan lays over a shown page: its number, the crop preview and
// the search marks.
import { memo } from "react";
import type { Crop, Numbering } from "../engine/editPlan";
import type { SearchHit } from "../engine/wire";
import { fractionToBoxPoint, pointsToBox, type Size } from "../shared/geometry";
import { formatPageNumber, numberPosition } from "../workspace/pageSettings";

const px = (value: number) => `${value}px`;

export const PageNumber = memo(function PageNumber({
  numbering,
  position,
  paper,
  shownWidthPt,
  shownHeightPt,
}: {
  numbering: Numbering;
  position: number;
  paper: Size;
  shownWidthPt: number;
  shownHeightPt: number;
}) {
  const label = formatPageNumber(numbering, position);
  if (label === null) return null;
  const place = numberPosition(numbering, shownWidthPt, shownHeightPt);
  const fontSize = (numbering.sizePt / shownHeightPt) * paper.height;
  const at = fractionToBoxPoint(place, paper);
  const shift =
    place.align === "center" ? "translateX(-50%)" : place.align === "right" ? "translateX(-100%)" : undefined;
  return (
    <div
      className="page-number"
      style={{
        left: px(at.x),
        // y is the number's baseline side from the bottom; the box's top lies one font size above it.
        top: px(at.y - fontSize),
        fontSize: px(fontSize),
        transform: shift,
        color: `rgb(${numbering.color.join(",")})`,
      }}
    >
      {label}
    </div>
  );
});

export const CropPreview = memo(function CropPreview({ crop, paper }: { crop: Crop; paper: Size }) {
  const { width: W, height: H } = paper;
  const top = crop.top * H;
  const bottom = crop.bottom * H;
  const left = crop.left * W;
  const right = crop.right * W;
  const middle = Math.max(0, H - top - bottom);
  return (
    <div className="crop-preview">
      <div style={{ left: 0, top: 0, width: px(W), height: px(top) }} />
      <div style={{ left: 0, top: px(H - bottom), width: px(W), height: px(bottom) }} />
      <div style={{ left: 0, top: px(top), width: px(left), height: px(middle) }} />
      <div style={{ left: px(W - right), top: px(top), width: px(right), height: px(middle) }} />
      <div
        className="crop-frame"
        style={{ left: px(left), top: px(top), width: px(Math.max(0, W - left - right)), height: px(middle) }}
      />
    </div>
  );
});

/** Whether a crop or numbering range covers a plan position. */
export function covers(range: { from: number; to: number } | null | undefined, position: number): boolean {
  return !!range && range.from <= position && position <= range.to;
}

/** A search hit on one page, with its place in the whole list of hits. */
export type PageHit = { hit: SearchHit; index: number };

const NO_PAGE_HITS: readonly PageHit[] = [];

/**
 * The hits of each page (plan position), each with its index in `hits`.
 * A page without hits gets the same empty list every time, so a new answer
 * draws again only the pages whose hits changed.
 */
export function hitsByPage(hits: readonly SearchHit[] | undefined): (position: number) => readonly PageHit[] {
  const pages = new Map<number, PageHit[]>();
  hits?.forEach((hit, index) => {
    const list = pages.get(hit.page);
    if (list) list.push({ hit, index });
    else pages.set(hit.page, [{ hit, index }]);
  });
  return (position) => pages.get(position) ?? NO_PAGE_HITS;
}

export const SearchMarks = memo(function SearchMarks({
  hits,
  activeHit,
  theta,
  unrotated,
  scale,
}: {
  hits: readonly PageHit[];
  activeHit: number | null | undefined;
  theta: number;
  unrotated: Size;
  scale: number;
}) {
  return (
    <>
      {hits.map(({ hit, index }) => {
        // Turned by the page's whole rotation, exactly as the text layer turns its runs.
        const box = pointsToBox(hit, theta, unrotated, scale);
        return (
          <div
            key={index}
            className={index === activeHit ? "search-mark active" : "search-mark"}
            style={{ left: px(box.left), top: px(box.top), width: px(box.width), height: px(box.height) }}
          />
        );
      })}
    </>
  );
});
