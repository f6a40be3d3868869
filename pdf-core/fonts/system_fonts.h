// The fonts installed on the machine, one entry per family name, for the
// page's font picker. Nothing is cached: every call reads the folders again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fonts/font_folder_scan.h"

namespace tavorin::fonts {

// Scans `folders` in order (`scan_font_dir`), sorts the entries (see
// `font_entry_before`) and keeps the first entry of each family name.
std::vector<FontEntry> scan_font_folders(const std::vector<std::string>& folders);

// `scan_font_folders` over the system font folders (platform::system_font_dirs).
// Never fails: an empty list when no folder holds a usable font.
std::vector<FontEntry> scan_system_fonts();

// The list order: name as bytes; then entries without a style first; then
// path, component by component (an absolute path first; a path whose
// components lead another's first), so "/f/A/B.ttf" comes before "/f/A-B.ttf".
bool font_entry_before(const FontEntry& a, const FontEntry& b);

// The comparison of paths component by component used by `font_entry_before`.
bool path_components_before(std::string_view a, std::string_view b);

}  // namespace tavorin::fonts
