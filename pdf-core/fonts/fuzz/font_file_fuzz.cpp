// libFuzzer entry for the font-file readers: any bytes as a font file the
// user picked or a file in a font folder. Table directories, collections,
// 'name', 'cmap' and 'OS/2' tables are read the ways the commands read them
// (whole in memory, and in pieces from a file); none may crash, hang or
// read outside the bytes. Checks that every answer is consistent.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fonts/character_map.h"
#include "fonts/font_file_loading.h"
#include "fonts/font_folder_scan.h"
#include "fonts/font_names.h"
#include "fonts/font_style.h"
#include "fonts/glyph_coverage.h"
#include "text/utf8.h"

namespace {

using namespace tavorin::fonts;

void check_text(const std::string& text) {
  if (!tavorin::text::is_valid_utf8(text)) std::abort();
}

// The in-memory readers: load_font's naming, add_text's character check.
void read_in_memory(Bytes file) {
  (void)looks_like_font_file(file);
  check_text(font_display_name(file, "/fonts/Шрифт.ttf"));
  const TableInFile name = find_table_in_file(file, "name");
  if (name.outcome == TableLookup::Found) {
    if (name.table.data() < file.data() ||
        name.table.data() + name.table.size() > file.data() + file.size()) {
      std::abort();
    }
    if (auto family = read_font_family_name(name.table)) check_text(*family);
    if (auto style = read_font_subfamily_name(name.table)) check_text(*style);
    (void)subfamily_says_regular(name.table);
  }
  const TableInFile cmap = find_table_in_file(file, "cmap");
  if (cmap.outcome == TableLookup::Found) {
    const CodePointRanges codes = cmap_code_points(cmap.table);
    std::uint32_t previous_last = 0;
    bool first = true;
    for (const auto& range : codes.ranges()) {
      if (range.first > range.last || (!first && range.first <= previous_last)) std::abort();
      previous_last = range.last;
      first = false;
    }
    (void)covers_cyrillic(cmap.table);
  }
  const TableInFile os2 = find_table_in_file(file, "OS/2");
  if (os2.outcome == TableLookup::Found) (void)os2_says_regular(os2.table);
  auto missing = font_code_points(file, "Съешь же ещё этих мягких булок 😀 A\u0301");
  if (!missing && missing.error().display().empty()) std::abort();
}

// The folder scan reads headers and tables from the file itself.
void read_from_file(Bytes file) {
  static const int fd = ::memfd_create("font", MFD_CLOEXEC);
  if (fd < 0) return;
  if (::ftruncate(fd, 0) != 0) return;
  std::size_t done = 0;
  while (done < file.size()) {
    const ssize_t wrote = ::pwrite(fd, file.data() + done, file.size() - done, static_cast<off_t>(done));
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (auto entry = read_font_file_entry(path)) {
    check_text(entry->name);
    if (entry->style) check_text(*entry->style);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes file(data, size);
  read_in_memory(file);
  read_from_file(file);
  return 0;
}
