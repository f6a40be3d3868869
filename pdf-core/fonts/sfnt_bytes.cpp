/*
 * Bounds-checked reads over whole font files in memory: read_u16, read_u32 and tag_at test the
 * range with fits before using the unchecked big-endian readers, and find_table_in_file uses them
 * to walk the table directory of a single font or of a collection's first font.
 */
#include "fonts/sfnt_bytes.h"

#include <algorithm>

namespace tavorin::fonts {

std::optional<std::uint16_t> read_u16(Bytes bytes, std::uint64_t offset) {
  if (!fits(offset, 2, bytes.size())) return std::nullopt;
  return u16_at(bytes, static_cast<std::size_t>(offset));
}

std::optional<std::uint32_t> read_u32(Bytes bytes, std::uint64_t offset) {
  if (!fits(offset, 4, bytes.size())) return std::nullopt;
  return u32_at(bytes, static_cast<std::size_t>(offset));
}

bool tag_at(Bytes bytes, std::uint64_t offset, std::string_view tag) {
  if (tag.size() != 4 || !fits(offset, 4, bytes.size())) return false;
  return std::equal(tag.begin(), tag.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::optional<std::uint64_t> first_font_directory(Bytes file) {
  // A file that does not start with the collection tag is a single font, whose directory starts at
  // 0.
  if (!tag_at(file, 0, "ttcf")) return 0;
  if (file.size() < 16) return std::nullopt;
  // First entry of the collection's font offset list, which follows the 4-byte tag, version and
  // font count.
  return u32_at(file, 12);
}

TableInFile find_table_in_file(Bytes file, std::string_view tag) {
  if (file.size() < 4) return {TableLookup::Absent, {}};
  const auto base = first_font_directory(file);
  if (!base || !fits(*base, 6, file.size())) return {TableLookup::Absent, {}};
  const std::uint64_t num_tables = u16_at(file, static_cast<std::size_t>(*base) + 4);
  // Caps the loop at what the file could hold: a 100-byte file claiming numTables 50 examines
  // min(50, 6) = 6 records.
  const std::uint64_t examined = std::min(num_tables, (file.size() - *base) / kTableRecordSize);
  for (std::uint64_t i = 0; i < examined; ++i) {
    const std::uint64_t record = *base + kDirectoryHeaderSize + kTableRecordSize * i;
    if (!tag_at(file, record, tag)) continue;
    // The tag may fit while the rest of the record does not: in that 100-byte file, record 5
    // starts at 92 and its tag ends at 96, but the full record needs 108 bytes, so the result is
    // OutOfRange.
    if (!fits(record, kTableRecordSize, file.size())) return {TableLookup::OutOfRange, {}};
    const std::uint32_t offset = u32_at(file, static_cast<std::size_t>(record) + 8);
    const std::uint32_t length = u32_at(file, static_cast<std::size_t>(record) + 12);
    if (!fits(offset, length, file.size())) return {TableLookup::OutOfRange, {}};
    return {TableLookup::Found, file.subspan(offset, length)};
  }
  return {TableLookup::Absent, {}};
}

}  // namespace tavorin::fonts
