// libFuzzer entry for the CFF outlines of a font file the user picked: any
// bytes as an OpenType font whose 'CFF ' table is embedded as it is, or
// whose 'CFF2' table is written as CFF, the whole font and only its first
// glyphs, as placing text and saving read them. None may crash, hang or
// read outside the bytes; a CFF program written from CFF2 outlines must be
// read back as one.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fonts/cff_outlines.h"

namespace {

using namespace tavorin::fonts;

// An OpenType font holding only `cff` as its 'CFF ' table.
std::vector<std::uint8_t> font_of(const std::vector<std::uint8_t>& cff) {
  std::vector<std::uint8_t> file{'O', 'T', 'T', 'O', 0, 1, 0, 16, 0, 0, 0, 0, 'C', 'F', 'F', ' ', 0, 0, 0, 0};
  const std::uint32_t offset = 28, length = static_cast<std::uint32_t>(cff.size());
  for (const std::uint32_t value : {offset, length}) {
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  file.insert(file.end(), cff.begin(), cff.end());
  return file;
}

void check(const std::expected<std::optional<CffOutlines>, std::string>& read, Bytes file) {
  if (!read) {
    if (read.error().empty()) std::abort();
    return;
  }
  if (!*read) return;
  const CffOutlines& outlines = **read;
  if (outlines.table.empty()) std::abort();
  (void)program_print(outlines.table);
  if (find_table_in_file(file, "CFF ").outcome == TableLookup::Found) return;
  // Written from CFF2: a CID-keyed CFF whose CIDs are its glyph numbers.
  const auto again = read_cff_outlines(font_of(outlines.table));
  if (!again || !*again || !(*again)->cid_keyed || !(*again)->cids_are_glyph_numbers) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes file(data, size);
  Cff2Work work;
  check(read_cff_outlines(file, nullptr, &work), file);
  if (work.steps > kMostFontSteps || work.bytes > kMostFontBytes) std::abort();
  const std::vector<bool> first_glyphs(8, true);
  check(read_cff_outlines(file, &first_glyphs, &work), file);
  if (work.steps > kMostFontSteps || work.bytes > kMostFontBytes) std::abort();
  return 0;
}
