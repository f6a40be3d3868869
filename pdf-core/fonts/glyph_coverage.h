// Which characters of a text a font file cannot show, read from the font's
// character map without the PDF engine. Used before text is placed in a
// font the user chose.
#pragma once

#include <expected>
#include <string_view>

#include "errors/core_error.h"
#include "fonts/sfnt_bytes.h"

namespace tavorin::fonts {

inline constexpr const char* kNoCharacterMapText = "в шрифте нет таблицы знаков";
inline constexpr const char* kUnreadableCharacterMapText = "не удалось прочитать таблицу знаков шрифта";

// The characters of the UTF-8 `text` that the font's character map does not
// cover, each once, in the order of their first appearance; white space is
// never reported. `font` is a whole font or collection file (of a collection
// only the first font is read); it is read in place.
// Fails with Malformed kNoCharacterMapText when the file has no usable
// 'cmap' record (too short, no record, or the first one reaching past the
// end), and kUnreadableCharacterMapText when the table yields no code.
std::expected<std::u32string, pdf::CoreError> font_code_points(Bytes font, std::string_view text);

}  // namespace tavorin::fonts
