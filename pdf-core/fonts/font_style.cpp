/*
 * Tells a font face's style from its file name, and whether the face is regular from its 'name' or
 * 'OS/2' table. The file-name functions work on the stem that file_stem cuts from the path. All
 * word comparisons fold only ASCII letters. The two table readers answer nothing when their table
 * cannot tell, leaving the choice to the caller.
 */
#include "fonts/font_style.h"

#include <algorithm>
#include <array>

#include "fonts/font_names.h"
#include "text/code_points.h"
#include "text/utf8.h"

namespace tavorin::fonts {

namespace {

// Only '/' separates directories, so "/f/Font.tar.ttf" gives "Font.tar" and "/f/.ttf" gives
// ".ttf".
std::string_view file_stem(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
  // With four iterators, different lengths compare unequal; bytes outside A-Z compare unchanged.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

std::optional<std::string> style_from_file_name(std::string_view path, std::string_view family) {
  std::string_view rest = file_stem(path);
  if (!text::is_valid_utf8(rest)) return std::nullopt;
  while (!family.empty() && rest.starts_with(family)) rest.remove_prefix(family.size());
  // With Inter, " - REGULAR " loses its leading " - ", is trimmed to "REGULAR", and then gives
  // nothing.
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '-' || rest.front() == '_')) {
    rest.remove_prefix(1);
  }
  rest = text::trim_white_space(rest);
  if (rest.empty() || equals_ascii_case_insensitive(rest, "regular")) return std::nullopt;
  return std::string(rest);
}

bool file_name_begins_with_family(std::string_view path, std::string_view family) {
  return !family.empty() && file_stem(path).starts_with(family);
}

std::optional<bool> subfamily_says_regular(Bytes name_table) {
  const auto subfamily = read_font_subfamily_name(name_table);
  if (!subfamily) return std::nullopt;
  static constexpr std::array<std::string_view, 6> kRegularNames = {"regular", "book",  "normal",
                                                                    "roman",   "plain", "standard"};
  // Whole names must match, so "Bold Italic" gives false.
  return std::any_of(kRegularNames.begin(), kRegularNames.end(),
                     [&](std::string_view word) { return equals_ascii_case_insensitive(*subfamily, word); });
}

std::optional<bool> os2_says_regular(Bytes os2_table) {
  // The selection flags at offset 62 end at byte 64.
  if (os2_table.size() < kOs2BytesNeeded) return std::nullopt;
  const std::uint16_t weight = u16_at(os2_table, 4);
  const std::uint16_t selection = u16_at(os2_table, 62);
  constexpr std::uint16_t kItalic = 1u << 0, kBold = 1u << 5, kRegular = 1u << 6, kOblique = 1u << 9;
  // The italic, bold and oblique bits outrank both the REGULAR bit and weight 400, so an italic
  // face of weight 400 gives false.
  if (selection & (kItalic | kBold | kOblique)) return false;
  return (selection & kRegular) != 0 || weight == 400;
}

}  // namespace tavorin::fonts
