// Colour conversions of the colour picker: hexadecimal codes, HSV, and
// CIE L*a*b* / LCh (D65 white) to sRGB for the generated colour fans.
import type { Rgb } from "../../engine/editPlan";

export type Hsv = { h: number; s: number; v: number };

const hex2 = (n: number) =>
  Math.max(0, Math.min(255, Math.round(n)))
    .toString(16)
    .toUpperCase()
    .padStart(2, "0");

/** "#" and two upper-case hexadecimal digits per channel. */
export function вHex(color: Rgb): string {
  return `#${hex2(color[0])}${hex2(color[1])}${hex2(color[2])}`;
}

/** The colour of six hexadecimal digits with an optional "#", either case; anything else gives null. */
export function изHex(text: string): Rgb | null {
  const match = /^#?([0-9a-f]{6})$/i.exec(text.trim());
  if (!match) return null;
  const n = parseInt(match[1], 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

/** Hue 0..360, saturation and value 0..1; greys have hue 0, black saturation 0. */
export function rgbToHsv(color: Rgb): Hsv {
  const [r, g, b] = color.map((c) => c / 255);
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const d = max - min;
  let h = 0;
  if (d > 0) {
    if (max === r) h = ((g - b) / d) % 6;
    else if (max === g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h *= 60;
    if (h < 0) h += 360;
  }
  return { h, s: max === 0 ? 0 : d / max, v: max };
}

/** The colour of an HSV triple, each channel rounded to the nearest integer. */
export function hsvToRgb({ h, s, v }: Hsv): Rgb {
  const hh = (((h % 360) + 360) % 360) / 60;
  const c = v * s;
  const x = c * (1 - Math.abs((hh % 2) - 1));
  const m = v - c;
  const [r, g, b] =
    hh < 1 ? [c, x, 0] : hh < 2 ? [x, c, 0] : hh < 3 ? [0, c, x] : hh < 4 ? [0, x, c] : hh < 5 ? [x, 0, c] : [c, 0, x];
  return [Math.round((r + m) * 255), Math.round((g + m) * 255), Math.round((b + m) * 255)];
}

/** Linear sRGB channels (0..1, possibly outside) of a CIE L*a*b* colour, D65 white. */
function labToLinear(L: number, a: number, b: number): [number, number, number] {
  const fy = (L + 16) / 116;
  const fx = fy + a / 500;
  const fz = fy - b / 200;
  const inv = (t: number) => (t ** 3 > 0.008856 ? t ** 3 : (t - 16 / 116) / 7.787);
  const X = 0.95047 * inv(fx);
  const Y = 1 * inv(fy);
  const Z = 1.08883 * inv(fz);
  return [
    3.2406 * X - 1.5372 * Y - 0.4986 * Z,
    -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
    0.0557 * X - 0.204 * Y + 1.057 * Z,
  ];
}

const transfer = (c: number) => (c <= 0.0031308 ? 12.92 * c : 1.055 * Math.sign(c) * Math.abs(c) ** (1 / 2.4) - 0.055);

/** sRGB channels 0..1 (unclamped) of a CIE L*a*b* colour. */
export function labToRgb(L: number, a: number, b: number): [number, number, number] {
  const [r, g, bl] = labToLinear(L, a, b);
  return [transfer(r), transfer(g), transfer(bl)];
}

/** sRGB channels 0..1 (unclamped) of L, chroma and hue in degrees. */
export function lchToRgb(L: number, C: number, hDeg: number): [number, number, number] {
  const h = (hDeg * Math.PI) / 180;
  return labToRgb(L, C * Math.cos(h), C * Math.sin(h));
}

/** Whether every channel lies strictly between -0.004 and 1.004. */
export function inGamut(channels: readonly number[]): boolean {
  return channels.every((c) => c > -0.004 && c < 1.004);
}

/** The colour of unclamped channels: each clamped to 0..1 and rounded x255. */
export function channelsToRgb(channels: readonly number[]): Rgb {
  const to = (c: number) => Math.round(Math.max(0, Math.min(1, c)) * 255);
  return [to(channels[0]), to(channels[1]), to(channels[2])];
}

export const sameColor = (a: Rgb, b: Rgb) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
