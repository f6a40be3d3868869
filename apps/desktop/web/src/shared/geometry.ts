// The page's three coordinate spaces and the maps between them.
//
// - Page fractions: 0..1 of the page as shown (after every turn), x from the
//   left edge, y from the bottom edge; (x, y) is a rectangle's lower-left
//   corner. Marks and plan positions use them.
// - Page points: the page's unrotated space, origin at the lower-left corner
//   of its visible area. Text pieces, links, search hits, objects.
// - CSS pixels: the page box on screen, origin top-left, y downwards.
//
// A turn is clockwise, in quarter turns, as the backend turns pages when it
// places plan rectangles (compose/plan_geometry).

export type Rect = { x: number; y: number; width: number; height: number };
/** A rectangle in a box measured from its top-left corner (CSS pixels). */
export type BoxRect = { left: number; top: number; width: number; height: number };
export type Size = { width: number; height: number };

/** Stand-in size of a page whose size is not known (A4, points). */
export const UNKNOWN_PAGE: Size = { width: 595, height: 842 };

/** Degrees reduced to 0..359 (negative angles count backwards). */
export function normalizeDeg(deg: number): number {
  const d = Number.isFinite(deg) ? deg % 360 : 0;
  return d < 0 ? d + 360 : d;
}

/** The quarter turn 0..3 nearest to `deg`. */
export function quarterTurns(deg: number): 0 | 1 | 2 | 3 {
  const q = Math.round((Number.isFinite(deg) ? deg : 0) / 90) % 4;
  return ((q + 4) % 4) as 0 | 1 | 2 | 3;
}

/** True when a turn swaps width and height. */
export function isSideways(deg: number): boolean {
  return quarterTurns(deg) % 2 === 1;
}

/** A size turned by `deg`: width and height swapped for a quarter or three-quarter turn. */
export function turnedSize(size: Size, deg: number): Size {
  return isSideways(deg) ? { width: size.height, height: size.width } : { width: size.width, height: size.height };
}

// A negative zero reads as 0 wherever a result is compared or printed.
const noNegativeZero = (value: number) => (Object.is(value, -0) ? 0 : value);

/**
 * A rectangle of the unrotated page (W x H points, origin lower-left) as it
 * lies on the page shown turned by `deg` (origin lower-left of the shown page).
 */
export function rotateRect(rect: Rect, deg: number, W: number, H: number): Rect {
  const { x, y, width, height } = rect;
  switch (quarterTurns(deg)) {
    case 1:
      return { x: y, y: W - x - width, width: height, height: width };
    case 2:
      return { x: W - x - width, y: H - y - height, width, height };
    case 3:
      return { x: H - y - height, y: x, width: height, height: width };
    default:
      return { x, y, width, height };
  }
}

/** The inverse of `rotateRect`, given the shown size W' x H'. */
export function unrotateRect(rect: Rect, deg: number, shownW: number, shownH: number): Rect {
  return rotateRect(rect, (4 - quarterTurns(deg)) * 90, shownW, shownH);
}

/** A displacement on the shown page as a displacement of the unrotated page. */
export function unrotateDelta(dx: number, dy: number, deg: number): { dx: number; dy: number } {
  switch (quarterTurns(deg)) {
    case 1:
      return { dx: noNegativeZero(-dy), dy: noNegativeZero(dx) };
    case 2:
      return { dx: noNegativeZero(-dx), dy: noNegativeZero(-dy) };
    case 3:
      return { dx: noNegativeZero(dy), dy: noNegativeZero(-dx) };
    default:
      return { dx: noNegativeZero(dx), dy: noNegativeZero(dy) };
  }
}

/**
 * A rectangle in fractions of the shown page as points of the unrotated page;
 * `shown` is the shown page's size in points and `deg` the turn between the
 * two (the same map the backend applies to plan rectangles).
 */
export function fractionsToPoints(rect: Rect, deg: number, shown: Size): Rect {
  const inShown = {
    x: rect.x * shown.width,
    y: rect.y * shown.height,
    width: rect.width * shown.width,
    height: rect.height * shown.height,
  };
  return unrotateRect(inShown, deg, shown.width, shown.height);
}

/** A rectangle of the unrotated page (points) in fractions of the shown page. */
export function pointsToFractions(rect: Rect, deg: number, unrotated: Size): Rect {
  const shown = turnedSize(unrotated, deg);
  const r = rotateRect(rect, deg, unrotated.width, unrotated.height);
  return {
    x: r.x / shown.width,
    y: r.y / shown.height,
    width: r.width / shown.width,
    height: r.height / shown.height,
  };
}

/**
 * A rectangle of fractions of the page as shown after a turn by `deg`, in
 * fractions of the page before that turn (the same map as `unrotateRect`,
 * on a page measured as 1 x 1).
 */
export function unturnFractions(rect: Rect, deg: number): Rect {
  return unrotateRect(rect, deg, 1, 1);
}

/**
 * A rectangle of the unrotated page (points) as a pixel box of the page shown
 * turned by `deg` at `scale` CSS pixels per point.
 */
export function pointsToBox(rect: Rect, deg: number, unrotated: Size, scale: number): BoxRect {
  const r = rotateRect(rect, deg, unrotated.width, unrotated.height);
  const shownHeight = turnedSize(unrotated, deg).height;
  return {
    left: r.x * scale,
    top: (shownHeight - r.y - r.height) * scale,
    width: r.width * scale,
    height: r.height * scale,
  };
}

/** A rectangle of page points (origin lower-left) in a box of `box` pixels showing a U x V point page. */
export function pdfRectToBox(rect: Rect, unrotated: Size, box: Size): BoxRect {
  const kx = box.width / unrotated.width;
  const ky = box.height / unrotated.height;
  return {
    left: rect.x * kx,
    top: (unrotated.height - rect.y - rect.height) * ky,
    width: rect.width * kx,
    height: rect.height * ky,
  };
}

/** A pixel rectangle of a page box (top-left origin) as fractions of the page (lower-left origin). */
export function boxToFractions(rect: BoxRect, paper: Size): Rect {
  const width = rect.width / paper.width;
  const height = rect.height / paper.height;
  return { x: rect.left / paper.width, y: 1 - rect.top / paper.height - height, width, height };
}

/** Fractions of a page (lower-left origin) as a pixel rectangle of its box (top-left origin). */
export function fractionsToBox(rect: Rect, paper: Size): BoxRect {
  return {
    left: rect.x * paper.width,
    top: (1 - rect.y - rect.height) * paper.height,
    width: rect.width * paper.width,
    height: rect.height * paper.height,
  };
}

/** A rectangle of a page box as fractions measured from the top-left corner (the snapshot's frame). */
export function boxToTopFractions(rect: BoxRect, paper: Size): BoxRect {
  return {
    left: rect.left / paper.width,
    top: rect.top / paper.height,
    width: rect.width / paper.width,
    height: rect.height / paper.height,
  };
}

export type Point = { x: number; y: number };

/** A point of a page box (pixels, top-left origin) in fractions of the page (lower-left origin). */
export function boxPointToFraction(point: Point, paper: Size): Point {
  return { x: point.x / (paper.width || 1), y: 1 - point.y / (paper.height || 1) };
}

/** A point in fractions of the page (lower-left origin) in pixels of its box (top-left origin). */
export function fractionToBoxPoint(point: Point, paper: Size): Point {
  return { x: point.x * paper.width, y: (1 - point.y) * paper.height };
}

/** A pointer's move in pixels (y down) as a move in fractions of the page (y up). */
export function pixelMoveToFractions(dx: number, dy: number, paper: Size): { dx: number; dy: number } {
  return { dx: dx / (paper.width || 1), dy: noNegativeZero(-dy / (paper.height || 1)) };
}

/**
 * Where an element's content lies on screen, in client pixels: inside its
 * border and padding. A page's paper has a border outside the page, so a
 * pointer is measured from here, never from the border box.
 */
export function contentBox(element: Element): BoxRect {
  const outer = element.getBoundingClientRect();
  const style = getComputedStyle(element);
  const side = (name: string) => parseFloat(style.getPropertyValue(name)) || 0;
  const left = side("border-left-width") + side("padding-left");
  const top = side("border-top-width") + side("padding-top");
  const right = side("border-right-width") + side("padding-right");
  const bottom = side("border-bottom-width") + side("padding-bottom");
  return {
    left: outer.left + left,
    top: outer.top + top,
    width: Math.max(0, outer.width - left - right),
    height: Math.max(0, outer.height - top - bottom),
  };
}

/** A pointer at client (x, y) as a point of a box measured by `contentBox` (pixels, top-left origin). */
export function clientToBoxPoint(clientX: number, clientY: number, box: BoxRect): Point {
  return { x: clientX - box.left, y: clientY - box.top };
}

/** A pointer at client (x, y) in fractions of the page whose content box is `box` (lower-left origin). */
export function clientToFraction(clientX: number, clientY: number, box: BoxRect): Point {
  return boxPointToFraction(clientToBoxPoint(clientX, clientY, box), box);
}

/**
 * A rectangle of an unturned box (U x V pixels, top-left origin) where it
 * shows once the box is turned clockwise by `deg` about its centre (the
 * shown box is V x U for a quarter turn), measured from the shown box's
 * top-left corner.
 */
export function turnBoxRect(rect: BoxRect, deg: number, unturned: Size): BoxRect {
  const { left, top, width, height } = rect;
  const U = unturned.width;
  const V = unturned.height;
  switch (quarterTurns(deg)) {
    case 1:
      return { left: V - top - height, top: left, width: height, height: width };
    case 2:
      return { left: U - left - width, top: V - top - height, width, height };
    case 3:
      return { left: top, top: U - left - width, width: height, height: width };
    default:
      return { left, top, width, height };
  }
}

/** The inverse of `turnBoxRect`: a rectangle of the shown box in the unturned box. */
export function unturnBoxRect(rect: BoxRect, deg: number, shown: Size): BoxRect {
  return turnBoxRect(rect, (4 - quarterTurns(deg)) * 90, shown);
}

/** Displayed width / height of a page of the given size and turn; 0.707 when the height is 0. */
export function pageAspect(widthPt: number | undefined, heightPt: number | undefined, deg: number): number {
  const known =
    widthPt !== undefined && heightPt !== undefined && Number.isFinite(widthPt) && Number.isFinite(heightPt);
  const size = turnedSize(known ? { width: widthPt, height: heightPt } : { width: 210, height: 297 }, deg);
  return size.height === 0 ? 0.707 : size.width / size.height;
}
