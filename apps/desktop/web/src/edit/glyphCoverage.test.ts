import { describe, expect, it } from "vitest";
import { cmapCoverage, coverageOf, missingFromCoverage } from "./glyphCoverage";

type Files = { existsSync(file: string): boolean; readFileSync(file: string): Uint8Array };
const { existsSync, readFileSync } = (await import(/* @vite-ignore */ "node:fs" as string)) as Files;

/** A font file holding only a 'cmap' table with the given subtables, optionally inside a collection. */
function fontWith(subtables: number[][], collection = false): Uint8Array {
  const head = 4 + 8 * subtables.length;
  const cmap: number[] = [0, 0, 0, subtables.length];
  let offset = head;
  for (const sub of subtables) {
    cmap.push(0, 3, 0, 1, (offset >>> 24) & 255, (offset >>> 16) & 255, (offset >>> 8) & 255, offset & 255);
    offset += sub.length;
  }
  for (const sub of subtables) cmap.push(...sub);
  const base = collection ? 16 : 0;
  const at = base + 12 + 16;
  const dir = [
    0,
    1,
    0,
    0,
    0,
    1,
    0,
    0,
    0,
    0,
    0,
    0,
    ...[..."cmap"].map((c) => c.charCodeAt(0)),
    0,
    0,
    0,
    0,
    ...u32(at),
    ...u32(cmap.length),
  ];
  const prefix = collection ? [..."ttcf"].map((c) => c.charCodeAt(0)).concat([0, 1, 0, 0], u32(1), u32(16)) : [];
  return Uint8Array.from([...prefix, ...dir, ...cmap]);
}
const u16 = (v: number) => [(v >> 8) & 255, v & 255];
const u32 = (v: number) => [...u16(v >>> 16), ...u16(v & 0xffff)];

/** Format 4 with the segments [start, end, delta, rangeOffset] and a glyph array. */
function format4(segments: [number, number, number, number][], glyphs: number[] = []): number[] {
  const n = segments.length;
  return [
    ...u16(4),
    ...u16(0),
    ...u16(0),
    ...u16(2 * n),
    0,
    0,
    0,
    0,
    0,
    0,
    ...segments.flatMap(([, end]) => u16(end)),
    0,
    0,
    ...segments.flatMap(([start]) => u16(start)),
    ...segments.flatMap(([, , delta]) => u16(delta)),
    ...segments.flatMap(([, , , range]) => u16(range)),
    ...glyphs.flatMap(u16),
  ];
}
const format12 = (groups: [number, number][]) => [
  ...u16(12),
  0,
  0,
  ...u32(0),
  ...u32(0),
  ...u32(groups.length),
  ...groups.flatMap(([s, e]) => [...u32(s), ...u32(e), ...u32(1)]),
];

describe("glyph coverage read in the page", () => {
  it("reads format 4 ranges, glyph arrays and format 12 groups, from a font or a collection", () => {
    // A–Z by delta; "a" and "c" by the glyph array ("b" maps to glyph 0); U+1F600 by a group.
    const sub4 = format4(
      [
        [0x41, 0x5a, 10, 0],
        [0x61, 0x63, 0, 4],
        [0xffff, 0xffff, 1, 0],
      ],
      [5, 0, 7],
    );
    for (const collection of [false, true]) {
      const coverage = cmapCoverage(fontWith([sub4, format12([[0x1f600, 0x1f600]])], collection))!;
      expect(missingFromCoverage(coverage, "AZ ac😀\nb€€")).toBe("b€");
    }
  });

  it("a file without a readable map gives no coverage (the backend is asked instead)", () => {
    expect(cmapCoverage(new Uint8Array([0, 1]))).toBeNull();
    expect(cmapCoverage(fontWith([[0, 6, 0, 0]]))).toBeNull();
  });

  it.runIf(existsSync("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))(
    "agrees with DejaVu Sans: Cyrillic present, CJK missing; read once per font",
    () => {
      const font = {
        name: "DejaVu Sans",
        bytes: new Uint8Array(readFileSync("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")),
      };
      const coverage = coverageOf(font)!;
      expect(coverageOf(font)).toBe(coverage);
      expect(missingFromCoverage(coverage, "Привет, мир 一二一")).toBe("一二");
    },
  );
});
