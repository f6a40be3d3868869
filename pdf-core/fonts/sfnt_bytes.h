// Bounds-checked reading of the big-endian integers and table directories of
// TrueType and OpenType font files (the 'sfnt' layout). Every read says
// whether the bytes were there; nothing reads past the end of a buffer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavorin::fonts {

using Bytes = std::span<const std::uint8_t>;

// Whether `length` bytes from `offset` lie inside a buffer of `size` bytes,
// without overflowing.
constexpr bool fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

std::optional<std::uint16_t> read_u16(Bytes bytes, std::uint64_t offset);
std::optional<std::uint32_t> read_u32(Bytes bytes, std::uint64_t offset);

// Unchecked forms for offsets already proven inside the buffer.
inline std::uint16_t u16_at(Bytes bytes, std::size_t offset) {
  return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}
inline std::uint32_t u32_at(Bytes bytes, std::size_t offset) {
  return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
         (std::uint32_t{bytes[offset + 2]} << 8) | bytes[offset + 3];
}

// Whether the four bytes at `offset` spell `tag` ("cmap", "name", "ttcf").
bool tag_at(Bytes bytes, std::uint64_t offset, std::string_view tag);

// One table record of a table directory: where the table lies in the file.
struct TableRecord {
  std::array<char, 4> tag{};
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// Size of a table directory header and of one table record.
inline constexpr std::size_t kDirectoryHeaderSize = 12;
inline constexpr std::size_t kTableRecordSize = 16;

// Position of the first font's table directory: 0 for a single font, the
// u32 at byte 12 for a collection ("ttcf"). Nothing when a collection is too
// short to hold that offset.
std::optional<std::uint64_t> first_font_directory(Bytes file);

// What looking a table up in a whole font file in memory found.
enum class TableLookup {
  Found,      // the record and the table lie inside the file
  Absent,     // no record with the tag among the records examined
  OutOfRange  // the first record with the tag, or its table, reaches past the end
};

struct TableInFile {
  TableLookup outcome = TableLookup::Absent;
  Bytes table;  // the table's bytes when found
};

// Looks up the first table tagged `tag` in a font or collection file held
// whole in memory (of a collection, its first font). The directory must fit
// its first 6 bytes; at most min(numTables, (size - directory) / 16) records
// are examined. The first record with the tag decides: no later record is
// looked at.
TableInFile find_table_in_file(Bytes file, std::string_view tag);

}  // namespace tavorin::fonts
