// The four colour fans of the picker. RAL Design and most of NCS are
// generated from CIE LCh the first time they are asked for, then kept.
import type { Rgb } from "../../engine/editPlan";
import { channelsToRgb, inGamut, lchToRgb, вHex } from "./colorMath";
import { NCS_FIXED, PANTONE_COATED, RAL_CLASSIC, type FanEntry } from "./fixedFans";

export type { FanEntry } from "./fixedFans";
export type ColorFan = { id: "ral" | "rald" | "ncs" | "pantone"; name: string; list: () => readonly FanEntry[] };

/** At most this many fan chips are shown at once. */
const FAN_CHIP_LIMIT = 400;

const two = (n: number) => String(n).padStart(2, "0");

/** Keeps the first entry of every name. */
function uniqueByName(entries: FanEntry[]): FanEntry[] {
  const seen = new Set<string>();
  return entries.filter(([name]) => (seen.has(name) ? false : (seen.add(name), true)));
}

function once<T>(make: () => T): () => T {
  let value: T | undefined;
  return () => (value ??= make());
}

export function buildRalDesign(): FanEntry[] {
  const out: FanEntry[] = [];
  for (let h = 0; h <= 350; h += 10)
    for (let L = 15; L <= 95; L += 5)
      for (let C = 5; C <= 90; C += 5) {
        const ch = lchToRgb(L, C, h);
        if (inGamut(ch)) out.push([`RAL ${String(h).padStart(3, "0")} ${two(L)} ${two(C)}`, вHex(channelsToRgb(ch))]);
      }
  return uniqueByName(out);
}

// Hue circle of NCS: positions 0 (Y), 100 (R), 200 (B), 300 (G), 400 (Y again)
// with their anchor hue angle, lightness and chroma.
const NCS_ANCHORS: ReadonlyArray<readonly [number, number, number, number]> = [
  [0, 96, 87, 93],
  [100, 28, 48, 82],
  [200, -94, 40, 58],
  [300, -204, 52, 68],
  [400, -264, 87, 93],
];
const NCS_LETTERS = ["Y", "R", "B", "G", "Y"];

export function ncsHueName(p: number): string {
  const q = Math.floor(p / 100);
  const step = (p % 100) / 10;
  return step === 0 ? NCS_LETTERS[q] : `${NCS_LETTERS[q]}${step * 10}${NCS_LETTERS[q + 1]}`;
}

function ncsAnchor(p: number): { hue: number; lightness: number; chroma: number } {
  const i = Math.min(3, Math.floor(p / 100));
  const [p0, h0, l0, c0] = NCS_ANCHORS[i];
  const [p1, h1, l1, c1] = NCS_ANCHORS[i + 1];
  const t = (p - p0) / (p1 - p0);
  return { hue: h0 + (h1 - h0) * t, lightness: l0 + (l1 - l0) * t, chroma: c0 + (c1 - c0) * t };
}

export function buildNcs(): FanEntry[] {
  const out: FanEntry[] = [...NCS_FIXED];
  const code = (L: number, C: number, h: number) => вHex(channelsToRgb(lchToRgb(L, C, h)));
  for (const m of [3, 5, 7, 9, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90])
    out.push([`NCS S ${two(m)}00-N`, code(97 - 0.95 * m, 0, 0)]);
  for (let p = 0; p <= 390; p += 10) {
    const name = ncsHueName(p);
    const a = ncsAnchor(p);
    for (const N of [5, 10, 15, 20, 30, 40, 50, 60, 70, 80])
      for (const E of [5, 10, 20, 30, 40, 50, 60, 70, 80]) {
        if (N + E > 100) continue;
        const W = 100 - N - E;
        const L = (a.lightness * E + 97 * W + 6 * N) / 100;
        out.push([`NCS S ${two(N)}${two(E)}-${name}`, code(L, (a.chroma * E) / 100, a.hue)]);
      }
  }
  return uniqueByName(out);
}

/** The fans in the order the picker shows them. */
export const ВЕЕРА: readonly ColorFan[] = [
  { id: "ral", name: "RAL Classic", list: () => RAL_CLASSIC },
  { id: "rald", name: "RAL Design", list: once(buildRalDesign) },
  { id: "ncs", name: "NCS", list: once(buildNcs) },
  { id: "pantone", name: "Pantone", list: () => PANTONE_COATED },
];

export const fanById = (id: string | null) => ВЕЕРА.find((fan) => fan.id === id) ?? null;

/** Entries whose names contain the trimmed text, ignoring case: the first `cap` of them and the count of all. */
export function searchFan(entries: readonly FanEntry[], text: string, cap = FAN_CHIP_LIMIT) {
  const needle = text.trim().toLowerCase();
  const matches = needle ? entries.filter(([name]) => name.toLowerCase().includes(needle)) : entries;
  return { shown: matches.slice(0, cap), total: matches.length };
}

/**
 * The name of a colour in a fan: the first entry with its code, searching
 * RAL Classic, the open fan (if any) and Pantone in fan order.
 */
export function colorName(color: Rgb, openFan: string | null): string | null {
  const code = вHex(color);
  for (const fan of ВЕЕРА) {
    if (fan.id !== "ral" && fan.id !== "pantone" && fan.id !== openFan) continue;
    const hit = fan.list().find(([, c]) => c === code);
    if (hit) return hit[0];
  }
  return null;
}

export const entryColor = (entry: FanEntry): Rgb => {
  const n = parseInt(entry[1].slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
};
