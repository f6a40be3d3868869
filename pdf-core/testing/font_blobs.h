// Small synthesized font files for the font-reading tests: a table
// directory around given tables, 'name' and 'cmap' tables built from a few
// records, and collections of such fonts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tavorin::testing {

using Blob = std::vector<std::uint8_t>;

// Appends big-endian integers and raw bytes.
void put_u16(Blob& out, std::uint32_t value);
void put_u32(Blob& out, std::uint32_t value);
void put_bytes(Blob& out, const Blob& bytes);
void put_u16_at(Blob& out, std::size_t offset, std::uint32_t value);
void put_u32_at(Blob& out, std::size_t offset, std::uint32_t value);

struct Table {
  std::string tag;  // 4 characters
  Blob bytes;
};

// A single font: version 0x00010000, the tables in order, offsets fixed.
Blob make_font(const std::vector<Table>& tables);

// A collection ("ttcf") holding the fonts in order.
Blob make_collection(const std::vector<std::vector<Table>>& fonts);

struct NameRecord {
  std::uint16_t platform = 3;
  std::uint16_t encoding = 1;
  std::uint16_t name_id = 1;
  Blob string;  // already encoded
};

// UTF-16BE of an ASCII or BMP text given as UTF-8.
Blob utf16be(const std::string& utf8);
Blob latin1(const std::string& bytes);

// A 'name' table (format 0) holding the records in order.
Blob make_name_table(const std::vector<NameRecord>& records);

// A 'name' table with one Windows family record.
Blob family_name_table(const std::string& family);

struct Segment {
  std::uint16_t start;
  std::uint16_t end;
  std::uint16_t id_delta = 1;
  // When not empty: glyph ids through the glyph index array, one per code.
  std::vector<std::uint16_t> glyphs;
};

// A format 4 subtable; the closing 0xFFFF segment is added.
Blob make_format4(const std::vector<Segment>& segments);

// A format 12 subtable of (start, end) groups.
Blob make_format12(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& groups);

// Any other format: just the format number and some bytes.
Blob make_other_format(std::uint16_t format);

// A 'cmap' table with one encoding record per subtable (platform 3, encoding 1).
Blob make_cmap(const std::vector<Blob>& subtables);

// A 'cmap' table covering the Latin letters U+0020..U+007E.
Blob latin_cmap();

// Writes the blob to `path`, creating its folder.
void write_blob(const std::filesystem::path& path, const Blob& blob);

// An 'OS/2' table of 96 bytes with the weight and selection flags.
Blob make_os2(std::uint16_t weight, std::uint16_t selection);

}  // namespace tavorin::testing
