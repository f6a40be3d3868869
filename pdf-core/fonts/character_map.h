// Reading a font's character map (its 'cmap' table): which character codes
// the font maps to a glyph. Formats 4 and 12 are read, of every platform and
// encoding; other formats are ignored. Data out of range never fails: the
// affected record, segment, group or code is skipped.
#pragma once

#include "fonts/code_point_ranges.h"
#include "fonts/sfnt_bytes.h"

namespace tavorin::fonts {

// The codes of one whole 'cmap' table, possibly none. Never fails.
// Work is bounded whatever the table claims: at most 1,000,000 groups per
// format 12 subtable, a subtable that several records point to is read once,
// and the whole table costs at most kCharacterMapWorkLimit steps (a group, a
// segment or one glyph lookup of a format 4 segment each), far above what any
// real font needs; what lies beyond the limit is left unread.
CodePointRanges cmap_code_points(Bytes table);

inline constexpr std::uint32_t kCharacterMapWorkLimit = 4'000'000;

// The work allowance of one table read, shared by its subtables.
struct CharacterMapBudget {
  std::uint32_t steps_left = kCharacterMapWorkLimit;
  bool take() { return steps_left > 0 ? (--steps_left, true) : false; }
};

// Adds the codes of one format 4 subtable; `subtable` runs from the
// subtable's start to the end of the 'cmap' table. A code counts when it
// maps to a glyph other than 0.
void read_cmap_format4(Bytes subtable, CodePointRanges& codes, CharacterMapBudget& budget);

// Adds the codes of one format 12 subtable (every code of its groups; the
// glyph ids are not consulted).
void read_cmap_format12(Bytes subtable, CodePointRanges& codes, CharacterMapBudget& budget);

// Whether the table's character map holds all six Cyrillic test letters
// А я Ё ё Щ Ъ (U+0410, U+044F, U+0401, U+0451, U+0429, U+042A).
bool covers_cyrillic(Bytes cmap_table);

// Whether the table's character map holds every basic Latin letter, A to Z
// and a to z.
bool covers_latin(Bytes cmap_table);

}  // namespace tavorin::fonts
