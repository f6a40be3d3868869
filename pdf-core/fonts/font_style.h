// The style shown beside a system font's family name ("Bold", "Italic"),
// and whether a face is its family's regular one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fonts/sfnt_bytes.h"

namespace tavorin::fonts {

// The style a font file's name states beyond the family name: the file
// name's stem (before its last "."; the whole name when it has no dot or
// only a leading one), with every leading repetition of `family` removed
// (exact, case-sensitive), then leading spaces, hyphens and underscores, then
// white space at both ends. Nothing when the rest is empty or "regular" in
// any ASCII case, or when the stem is not UTF-8. With the family Arial:
// "Arial Bold.ttf" gives Bold, "Arial_Regular.ttf" nothing, "arial-bold.ttf"
// arial-bold.
std::optional<std::string> style_from_file_name(std::string_view path, std::string_view family);

// Whether the file name's stem begins with the family name, so that the
// file name can tell the style. Packaged fonts often drop the family's spaces
// (DejaVuSans-Bold.ttf of "DejaVu Sans"); then the font itself must tell.
bool file_name_begins_with_family(std::string_view path, std::string_view family);

// What the font's subfamily name says: true for a regular face ("Regular",
// "Book", "Normal", "Roman", "Plain", "Standard" in any ASCII case), false
// for any other name, nothing when the 'name' table has no subfamily name.
std::optional<bool> subfamily_says_regular(Bytes name_table);

// Bytes of the 'OS/2' table that `os2_says_regular` needs.
inline constexpr std::size_t kOs2BytesNeeded = 64;

// What the 'OS/2' table's weight and selection flags say: false for a bold,
// italic or oblique face, true when the REGULAR flag is set or the weight
// is 400, false otherwise; nothing when the table is shorter than 64 bytes.
std::optional<bool> os2_says_regular(Bytes os2_table);

}  // namespace tavorin::fonts
