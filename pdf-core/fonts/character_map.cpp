/*
 * Collects the character codes a 'cmap' table maps to glyphs, as CodePointRanges. cmap_code_points
 * walks the encoding records, reads each distinct subtable offset once, and hands format 4 and 12
 * subtables to their readers. Both readers add into one shared range set and draw every step from
 * one shared CharacterMapBudget. The set is normalized only at the end, so the readers may add
 * unsorted or overlapping ranges. covers_cyrillic and covers_latin rebuild the whole set on each
 * call and then probe fixed letters.
 */
#include "fonts/character_map.h"

#include <algorithm>
#include <unordered_set>

namespace tavorin::fonts {

namespace {

constexpr std::uint32_t kMaxGroups = 1'000'000;
// A group spanning this many codes or more (the whole Unicode code space) is skipped.
constexpr std::uint32_t kMaxGroupSpan = 0x110000;

// Adds `first`..`last` except the one code whose glyph comes out as 0
// after adding idDelta.
void add_segment_without_code(CodePointRanges& codes, std::uint32_t first, std::uint32_t last,
                              std::uint32_t excluded) {
  // Example: first 0x20, last 0x7E, excluded 0x41 adds 0x20..0x40 and 0x42..0x7E; an excluded code
  // equal to first adds only the upper part.
  if (excluded < first || excluded > last) {
    codes.add(first, last);
    return;
  }
  if (excluded > first) codes.add(first, excluded - 1);
  if (excluded < last) codes.add(excluded + 1, last);
}

}  // namespace

void read_cmap_format4(Bytes subtable, CodePointRanges& codes, CharacterMapBudget& budget) {
  const std::uint64_t r = subtable.size();
  // Only the header up to segCountX2 must be present here; the later reads are guarded per
  // segment.
  if (r < 8) return;
  // segCountX2 sits at offset 6; an odd value rounds down.
  const std::uint32_t seg_count = u16_at(subtable, 6) / 2u;
  for (std::uint32_t i = 0; i < seg_count; ++i) {
    // The idRangeOffset word lies beyond the segment's endCode, startCode and idDelta words, so
    // once it fits, those three reads fit too.
    const std::uint64_t range_offset_pos = 16 + 6ull * seg_count + 2ull * i;
    // Positions grow with i: once a segment's last word is outside, so are all later ones.
    if (!fits(range_offset_pos, 2, r)) break;
    // One step per segment; when the budget is spent, the rest of the subtable is dropped.
    if (!budget.take()) return;
    const std::uint32_t end = u16_at(subtable, 14 + 2 * i);
    const std::uint32_t start = u16_at(subtable, 16 + 2 * seg_count + 2 * i);
    const std::uint32_t delta = u16_at(subtable, 16 + 4 * seg_count + 2 * i);
    const std::uint32_t range_offset = u16_at(subtable, static_cast<std::size_t>(range_offset_pos));
    // The 0xFFFF..0xFFFF segment is the format's closing one; a wider segment that ends at 0xFFFF
    // is still read.
    if (start > end || (start == 0xFFFF && end == 0xFFFF)) continue;
    if (range_offset == 0) {
      // With idRangeOffset 0 the glyph is (c + delta) mod 65536, so only one code can give glyph
      // 0. For example, delta 0xFFBF excludes 0x41.
      add_segment_without_code(codes, start, end, (0x10000 - delta) & 0xFFFF);
      continue;
    }
    // Glyphs through the glyph index array, one lookup per code; runs of
    // covered codes become ranges.
    bool in_run = false;
    std::uint32_t run_first = 0;
    std::uint32_t run_last = 0;
    // c is 32 bits wide, so a segment ending at 0xFFFF stops instead of wrapping.
    for (std::uint32_t c = start; c <= end; ++c) {
      // idRangeOffset counts from its own word. Example: the word at 40, offset 10, start 0x61 and
      // c 0x63 give 40 + 10 + 4 = 54.
      const std::uint64_t word_pos = range_offset_pos + range_offset + 2ull * (c - start);
      if (!fits(word_pos, 2, r)) break;  // later codes lie further out
      if (!budget.take()) break;
      const std::uint32_t glyph = u16_at(subtable, static_cast<std::size_t>(word_pos));
      // Both the array entry and the entry plus delta must be non-zero. Entry 5 with delta 0xFFFB
      // gives glyph 0 and is dropped.
      if (glyph != 0 && ((glyph + delta) & 0xFFFF) != 0) {
        if (!in_run) run_first = c;
        in_run = true;
        run_last = c;
      } else if (in_run) {
        codes.add(run_first, run_last);
        in_run = false;
      }
    }
    // Closes a run left open by the segment's end, a word outside the table or a spent budget.
    if (in_run) codes.add(run_first, run_last);
  }
}

void read_cmap_format12(Bytes subtable, CodePointRanges& codes, CharacterMapBudget& budget) {
  const std::uint64_t r = subtable.size();
  // numGroups is the 32-bit word at offset 12; the groups, 12 bytes each, start at 16.
  if (r < 16) return;
  const std::uint32_t groups = std::min(u32_at(subtable, 12), kMaxGroups);
  for (std::uint32_t j = 0; j < groups; ++j) {
    // Group j's endCharCode ends at 24 + 12j; its start glyph is never read, so it need not fit.
    if (12ull * j + 24 > r) break;
    if (!budget.take()) return;
    const std::uint32_t first = u32_at(subtable, 16 + 12 * j);
    const std::uint32_t last = u32_at(subtable, 20 + 12 * j);
    // Codes above 0x10FFFF are kept as the group gives them.
    if (first > last || last - first >= kMaxGroupSpan) continue;
    codes.add(first, last);
  }
}

CodePointRanges cmap_code_points(Bytes table) {
  CodePointRanges codes;
  const std::uint64_t l = table.size();
  if (l < 4) return codes;
  const std::uint32_t num_tables = u16_at(table, 2);
  CharacterMapBudget budget;
  std::unordered_set<std::uint32_t> read_offsets;  // a subtable is read once however many records name it
  for (std::uint32_t i = 0; i < num_tables; ++i) {
    // Record i's offset word ends at byte 12 + 8i.
    if (8ull * i + 12 > l) break;
    const std::uint32_t offset = u32_at(table, 8 + 8 * i);
    // offset > l is tested first so that l - offset cannot wrap; two bytes must remain for the
    // format word.
    if (offset > l || l - offset < 2) continue;
    if (!read_offsets.insert(offset).second) continue;
    const std::uint16_t format = u16_at(table, offset);
    // The subspan runs to the end of the 'cmap' table, not to the subtable's declared length.
    if (format == 4) read_cmap_format4(table.subspan(offset), codes, budget);
    if (format == 12) read_cmap_format12(table.subspan(offset), codes, budget);
  }
  codes.normalize();
  return codes;
}

bool covers_cyrillic(Bytes cmap_table) {
  const CodePointRanges codes = cmap_code_points(cmap_table);
  // These are А, я, Ё, ё, Щ and Ъ; one missing letter fails the test.
  for (std::uint32_t letter : {0x0410u, 0x044Fu, 0x0401u, 0x0451u, 0x0429u, 0x042Au}) {
    if (!codes.contains(letter)) return false;
  }
  return true;
}

bool covers_latin(Bytes cmap_table) {
  const CodePointRanges codes = cmap_code_points(cmap_table);
  for (std::uint32_t first : {std::uint32_t{'A'}, std::uint32_t{'a'}}) {
    for (std::uint32_t letter = first; letter < first + 26; ++letter) {
      if (!codes.contains(letter)) return false;
    }
  }
  return true;
}

}  // namespace tavorin::fonts
