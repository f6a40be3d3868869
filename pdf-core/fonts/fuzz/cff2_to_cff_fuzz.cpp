// libFuzzer entry for the writing of CFF2 outlines as CFF: any bytes as a
// 'CFF2' table (the first two bytes of the input give how many glyphs have
// advances and which glyphs keep outlines). Its INDEXes, DICTs, variation
// store, FDSelect and charstrings (subroutines, blends, hint masks) are
// followed with every offset checked; none may crash, hang or read
// outside the bytes, the work stays within the font's budget, and what is
// written is read back as a CID-keyed CFF font program.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fonts/cff2_to_cff.h"
#include "fonts/cff_outlines.h"

namespace {

using namespace tavorin::fonts;

std::vector<std::uint8_t> font_of(const std::vector<std::uint8_t>& cff) {
  std::vector<std::uint8_t> file{'O', 'T', 'T', 'O', 0, 1, 0, 16, 0, 0, 0, 0, 'C', 'F', 'F', ' ', 0, 0, 0, 0};
  const std::uint32_t offset = 28, length = static_cast<std::uint32_t>(cff.size());
  for (const std::uint32_t value : {offset, length}) {
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  file.insert(file.end(), cff.begin(), cff.end());
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned widths = data[0], pattern = data[1];
  const Bytes table(data + 2, size - 2);
  std::vector<std::uint16_t> advances;
  for (unsigned g = 0; g < widths; ++g) advances.push_back(static_cast<std::uint16_t>(g * 37));
  std::vector<bool> outlined;
  for (unsigned g = 0; g < 64; ++g) outlined.push_back(((pattern >> (g % 8)) & 1) != 0);

  for (const std::vector<bool>* which :
       {static_cast<const std::vector<bool>*>(nullptr), static_cast<const std::vector<bool>*>(&outlined)}) {
    Cff2Work work;
    const auto written = cff_from_cff2(table, "Fuzz", advances, which, &work);
    if (work.steps > kMostFontSteps || work.bytes > kMostFontBytes) std::abort();
    if (!written) {
      if (written.error().rfind("контуры CFF2 ", 0) != 0) std::abort();
      continue;
    }
    const auto again = read_cff_outlines(font_of(*written));
    if (!again || !*again || !(*again)->cid_keyed || !(*again)->cids_are_glyph_numbers) std::abort();
  }
  return 0;
}
