// Reading a font file the user picked, whole, with the name to show for it.
// The bytes go back to the page, which sends them with the text it places.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "errors/core_error.h"
#include "fonts/sfnt_bytes.h"

namespace tavorin::fonts {

struct FontFileContents {
  std::string name;                 // family name, or the file's stem, or "Шрифт"
  std::vector<std::uint8_t> bytes;  // the whole file
};

// Largest font file read whole: the page receives it as a JSON array of
// numbers, several times its size, and the largest real font families
// (CJK collections) stay well below.
inline constexpr std::uint64_t kMaxFontFileSize = 64ull * 1024 * 1024;
inline constexpr const char* kFontFileTooLargeText = "файл шрифта слишком велик (больше 64 МиБ): ";

// Reads the font file at `path` (no lock, no engine). Fails with Io and the
// system's reason when it cannot be read (missing, a folder, no permission);
// Malformed "файл шрифта пуст: {path}" when empty; Malformed
// "файл не является шрифтом TrueType или OpenType: {path}" when it is not a
// font (see `looks_like_font_file`) or is not a regular file; Malformed
// kFontFileTooLargeText + path above kMaxFontFileSize, before anything is read.
// The name is the family name of its 'name' table (of a collection, its
// first font), else the file name without its last extension, else "Шрифт".
std::expected<FontFileContents, pdf::CoreError> load_font_file(const std::string& path);

// Whether the bytes are a TrueType or OpenType font or collection whose
// (first) table directory has a known version, 1 to 512 tables, and every
// table record and table inside the file.
bool looks_like_font_file(Bytes file);

// The name shown for a font file: its family name, else the stem of the
// path's file name (invalid UTF-8 repaired), else "Шрифт".
std::string font_display_name(Bytes file, const std::string& path);

}  // namespace tavorin::fonts
