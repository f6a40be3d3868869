/*
 * Finds the characters of a UTF-8 text that the font's 'cmap' cannot show. It reads the table in
 * place as code-point ranges, then walks the decoded text once and keeps each uncovered character
 * that is not white space.
 */
#include "fonts/glyph_coverage.h"

#include <unordered_set>

#include "fonts/character_map.h"
#include "text/code_points.h"

namespace tavorin::fonts {

std::expected<std::u32string, pdf::CoreError> font_code_points(Bytes font, std::string_view text) {
  const TableInFile cmap = find_table_in_file(font, "cmap");
  if (cmap.outcome != TableLookup::Found) {
    return std::unexpected(pdf::CoreError::malformed(kNoCharacterMapText));
  }
  const CodePointRanges codes = cmap_code_points(cmap.table);
  // An empty range set counts as an unreadable table, so a format that yields no codes is refused
  // rather than reporting every character.
  if (codes.empty()) return std::unexpected(pdf::CoreError::malformed(kUnreadableCharacterMapText));

  std::u32string missing;
  std::unordered_set<char32_t> seen;  // a long text of many missing characters stays linear
  for (char32_t c : text::decode_utf8(text)) {
    if (text::is_white_space(c) || codes.contains(c)) continue;
    // insert().second is true only the first time, so "aab" against a map lacking a and b gives
    // "ab".
    if (seen.insert(c).second) missing.push_back(c);
  }
  return missing;
}

}  // namespace tavorin::fonts
