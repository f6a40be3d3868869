// Reading font files on disk without the PDF engine: a font folder is walked
// and each TrueType, OpenType or collection file in it named by its family,
// with its Cyrillic coverage and its style. Only headers, table records and
// at most three small tables of each file are read, never the whole file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavorin::fonts {

// One usable font file.
struct FontEntry {
  std::string name;                  // family name from the 'name' table, untrimmed
  std::string path;                  // the folder as given joined with the file's path below it
  std::optional<std::string> style;  // see `read_font_file_entry`; absent for a regular face
  bool cyrillic = false;             // the character map covers А я Ё ё Щ Ъ
  bool latin = false;                // the character map covers A-Z and a-z
  bool operator==(const FontEntry&) const = default;
};

// Limits of what is read of one file.
inline constexpr std::uint16_t kMaxFontTables = 512;
inline constexpr std::uint32_t kMaxNameTableRead = 1'048'576;
inline constexpr std::uint32_t kMaxCmapTableRead = 4'194'304;
// Folders below the one given that are still read.
inline constexpr std::uint8_t kMaxFontFolderDepth = 3;

// Appends an entry for every usable font file in `folder` and its subfolders
// (following symbolic links, down to three levels below it) to `entries`, in
// the order the system lists them. Callers start with depth 0. Files count
// when their extension is ttf, otf or ttc in any ASCII case. Folders and files
// that cannot be read, files that are not regular files (a FIFO named x.ttf
// is never waited on) and names that are not valid UTF-8 are passed over
// silently. Never fails.
void scan_font_dir(const std::string& folder, std::uint8_t depth, std::vector<FontEntry>& entries);

// Reads one font file: of a collection, its first font. Nothing when the file
// cannot be opened as a regular file, its table directory cannot be read or
// holds no table or more than 512, or no family name can be read from its
// 'name' table (at most 1 MiB of it is read). cyrillic comes from the 'cmap'
// table (at most 4 MiB read), false without one. The style comes from the
// file name (`style_from_file_name`); where the file name does not begin with
// the family name, a face that its subfamily name or, lacking one, its
// 'OS/2' flags call regular gets no style.
std::optional<FontEntry> read_font_file_entry(const std::string& path);

}  // namespace tavorin::fonts
