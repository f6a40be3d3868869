/*
 * Builds the font picker's list from scanned folders. scan_font_dir fills the entries, a stable
 * sort by font_entry_before puts each family's preferred file first, and std::unique by name then
 * keeps only that first entry.
 */
#include "fonts/system_fonts.h"

#include <algorithm>

#include "platform/platform_values.h"

namespace tavorin::fonts {

namespace {

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    // Empty parts from leading, doubled or trailing slashes are skipped, so "/a//b/" gives a and
    // b.
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

}  // namespace

bool path_components_before(std::string_view a, std::string_view b) {
  const bool a_absolute = a.starts_with('/');
  const bool b_absolute = b.starts_with('/');
  if (a_absolute != b_absolute) return a_absolute;
  const auto pa = components(a);
  const auto pb = components(b);
  // Compared part by part, "/f/A/B.ttf" sorts before "/f/A-B.ttf" because "A" is a prefix of
  // "A-B.ttf", while comparing whole strings would put '-' before '/'.
  return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end());
}

bool font_entry_before(const FontEntry& a, const FontEntry& b) {
  // std::string compares as unsigned bytes through char_traits<char>::compare.
  if (const int order = a.name.compare(b.name); order != 0) return order < 0;
  if (a.style.has_value() != b.style.has_value()) return !a.style.has_value();
  return path_components_before(a.path, b.path);
}

std::vector<FontEntry> scan_font_folders(const std::vector<std::string>& folders) {
  std::vector<FontEntry> entries;
  for (const std::string& folder : folders) scan_font_dir(folder, 0, entries);
  // The sort is stable, so entries that compare equal keep their scan order.
  std::stable_sort(entries.begin(), entries.end(), font_entry_before);
  const auto last =
      std::unique(entries.begin(), entries.end(),
                  [](const FontEntry& kept, const FontEntry& next) { return kept.name == next.name; });
  entries.erase(last, entries.end());
  return entries;
}

std::vector<FontEntry> scan_system_fonts() {
  std::vector<std::string> folders;
  for (const auto& dir : platform::system_font_dirs()) folders.push_back(dir.string());
  return scan_font_folders(folders);
}

}  // namespace tavorin::fonts
