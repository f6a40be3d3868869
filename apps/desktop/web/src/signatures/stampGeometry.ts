// Where new stamps go on a page, in fractions of the page as shown.

/** The size of a picture in pixels. */
export type PictureSize = { width: number; height: number };
/** A page's shown size in points. */
export type ShownSize = { width: number; height: number };

const A4 = { width: 595, height: 842 };
/** A placed signature is 70 millimetres wide. */
const SIGNATURE_WIDTH_PT = (70 * 72) / 25.4;

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));

function shownOrA4(shown: ShownSize | null | undefined): ShownSize {
  return shown && shown.width > 0 && shown.height > 0 ? shown : A4;
}

/** The stamp's height as a fraction of the shown height, following the picture. */
export function stampHeight(width: number, picture: PictureSize, shown: ShownSize): number {
  return ((width * picture.height) / Math.max(picture.width, 1)) * (shown.width / shown.height);
}

/** A signature placed by a click: 70 mm wide (at most 0.9 of the page), centred on the click. */
export function signatureBox(picture: PictureSize, click: { x: number; y: number }, shownSize?: ShownSize | null) {
  const shown = shownOrA4(shownSize);
  const width = clamp01(Math.min(0.9, SIGNATURE_WIDTH_PT / shown.width));
  const height = stampHeight(width, picture, shown);
  return { x: clamp01(click.x - width / 2), y: clamp01(click.y - height / 2), width };
}

/** Width of a typed-text stamp: the picture's pixels at 4 per point, so the text keeps its size. */
export function textStampWidth(picture: PictureSize, shown: ShownSize): number {
  return Math.min(1, picture.width / 4 / shown.width);
}

/** A new typed text: its upper-left corner at the click. */
export function textBox(picture: PictureSize, click: { x: number; y: number }, shown: ShownSize) {
  const width = textStampWidth(picture, shown);
  const height = stampHeight(width, picture, shown);
  return { x: clamp01(click.x), y: clamp01(click.y - height), width };
}
