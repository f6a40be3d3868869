// Names read from a font's 'name' table: the family name that lists the
// font, and the subfamily (style) name that tells a regular face.
#pragma once

#include <optional>
#include <string>

#include "fonts/sfnt_bytes.h"

namespace tavorin::fonts {

// The family name of a font from the bytes of its 'name' table: the first
// usable family record (name ID 1), else the first usable full-name record
// (name ID 4); answered untrimmed. Records of platforms 0 and 3 are read as
// UTF-16BE, of platform 1 with encoding 0 one byte per character; other
// records, and names that are empty or white space only, are passed over.
// Nothing when a family or full-name record, or its string, lies outside the
// table, or its UTF-16 holds an unpaired surrogate: the search ends there.
std::optional<std::string> read_font_family_name(Bytes name_table);

// The subfamily name (name ID 2, else the typographic subfamily, name ID
// 17), trimmed; records that cannot be read are passed over. Nothing when
// the table has neither.
std::optional<std::string> read_font_subfamily_name(Bytes name_table);

}  // namespace tavorin::fonts
