// Which characters a font file has, read from its character map ('cmap',
// subtables of format 4 and 12, the first font of a collection) in the page,
// so the text panel's glyph check never sends a font file again: the map is
// read once per font and kept beside it. The reading matches the backend's.

/** A code point test for one font, or null when its map cannot be read (the backend then says why). */
export type Coverage = (code: number) => boolean;

const WHITE_SPACE = /[\u0009-\u000D\u0020\u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000]/u;

export function cmapCoverage(bytes: Uint8Array): Coverage | null {
  const n = bytes.length;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const u16 = (at: number) => view.getUint16(at);
  const u32 = (at: number) => view.getUint32(at);
  if (n < 4) return null;
  let base = 0;
  if (bytes[0] === 0x74 && bytes[1] === 0x74 && bytes[2] === 0x63 && bytes[3] === 0x66) {
    if (n < 16) return null;
    base = u32(12);
  }
  if (base + 6 > n) return null;
  const records = Math.min(u16(base + 4), Math.floor((n - base) / 16));
  let table: { at: number; length: number } | null = null;
  for (let i = 0; i < records; i++) {
    const record = base + 12 + 16 * i;
    if (record + 16 > n) return null;
    if (String.fromCharCode(bytes[record], bytes[record + 1], bytes[record + 2], bytes[record + 3]) !== "cmap")
      continue;
    const at = u32(record + 8),
      length = u32(record + 12);
    if (at + length > n) return null;
    table = { at, length };
    break;
  }
  if (!table) return null;

  const { at: t, length: L } = table;
  const tests: Coverage[] = [];
  if (L >= 4) {
    const count = u16(t + 2);
    for (let i = 0; i < count; i++) {
      if (8 * i + 12 > L) continue;
      const offset = u32(t + 8 + 8 * i);
      if (offset > L || L - offset < 2) continue;
      const format = u16(t + offset);
      if (format === 4) tests.push(...format4(u16, t + offset, L - offset));
      else if (format === 12) tests.push(...format12(u32, t + offset, L - offset));
    }
  }
  if (tests.length === 0) return null;
  return (code) => tests.some((test) => test(code));
}

function format4(u16: (at: number) => number, s: number, r: number): Coverage[] {
  if (r < 8) return [];
  const segments = Math.floor(u16(s + 6) / 2);
  const tests: Coverage[] = [];
  for (let i = 0; i < segments; i++) {
    const rangeAt = 16 + 6 * segments + 2 * i;
    if (rangeAt + 2 > r) continue;
    const end = u16(s + 14 + 2 * i),
      start = u16(s + 16 + 2 * segments + 2 * i);
    const delta = u16(s + 16 + 4 * segments + 2 * i),
      range = u16(s + rangeAt);
    if (start > end || (start === 0xffff && end === 0xffff)) continue;
    if (range === 0) tests.push((c) => c >= start && c <= end && (c + delta) % 65536 !== 0);
    else
      tests.push((c) => {
        if (c < start || c > end) return false;
        const word = rangeAt + range + 2 * (c - start);
        if (word + 2 > r) return false;
        const glyph = u16(s + word);
        return glyph !== 0 && (glyph + delta) % 65536 !== 0;
      });
  }
  return tests;
}

function format12(u32: (at: number) => number, s: number, r: number): Coverage[] {
  if (r < 16) return [];
  const groups = Math.min(u32(s + 12), 1_000_000);
  const ranges: [number, number][] = [];
  for (let j = 0; j < groups && 12 * j + 24 <= r; j++) {
    const start = u32(s + 16 + 12 * j),
      end = u32(s + 20 + 12 * j);
    if (start > end || end - start >= 0x110000) continue;
    ranges.push([start, end]);
  }
  return ranges.length === 0 ? [] : [(c) => ranges.some(([start, end]) => c >= start && c <= end)];
}

/** The characters of `text` the font lacks, white space skipped, each once, in order of first appearance. */
export function missingFromCoverage(coverage: Coverage, text: string): string {
  const missing: string[] = [];
  for (const ch of text) {
    if (WHITE_SPACE.test(ch) || coverage(ch.codePointAt(0)!) || missing.includes(ch)) continue;
    missing.push(ch);
  }
  return missing.join("");
}

const coverages = new WeakMap<object, Coverage | null>();

/** The coverage of a loaded font, read once and kept with the font object. */
export function coverageOf(font: { bytes: ArrayLike<number> }): Coverage | null {
  if (!coverages.has(font)) {
    const bytes = font.bytes instanceof Uint8Array ? font.bytes : Uint8Array.from(font.bytes);
    coverages.set(font, cmapCoverage(bytes));
  }
  return coverages.get(font)!;
}
