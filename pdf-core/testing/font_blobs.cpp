/*
 * Builds font binaries byte by byte for the font tests, writing every number big-endian. The
 * put_*_at helpers patch values into space that was reserved earlier. append_font reserves the
 * table records, then fills in each record's offset and length as it appends that table behind
 * them. make_collection reserves its array of font offsets in the same way before appending each
 * font. The name, cmap and OS/2 builders return table bodies that go into Table bytes.
 */
#include "testing/font_blobs.h"

#include <stdexcept>

#include "testing/test_support.h"

namespace tavorin::testing {

void put_u16(Blob& out, std::uint32_t value) {
  // Only the low 16 bits are written, and higher bits of value are dropped.
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void put_u32(Blob& out, std::uint32_t value) {
  put_u16(out, value >> 16);
  put_u16(out, value & 0xFFFF);
}

void put_bytes(Blob& out, const Blob& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void put_u16_at(Blob& out, std::size_t offset, std::uint32_t value) {
  // at() throws std::out_of_range when the bytes are not there yet, so the space must be reserved
  // first.
  out.at(offset) = static_cast<std::uint8_t>(value >> 8);
  out.at(offset + 1) = static_cast<std::uint8_t>(value);
}

void put_u32_at(Blob& out, std::size_t offset, std::uint32_t value) {
  put_u16_at(out, offset, value >> 16);
  put_u16_at(out, offset + 2, value & 0xFFFF);
}

namespace {

// Writes one font's directory at the end of `out`, its tables after
// everything else already there; answers nothing.
void append_font(Blob& out, const std::vector<Table>& tables) {
  const std::size_t directory = out.size();
  put_u32(out, 0x00010000);
  put_u16(out, static_cast<std::uint32_t>(tables.size()));
  // searchRange, entrySelector and rangeShift are left as 0.
  put_u16(out, 0), put_u16(out, 0), put_u16(out, 0);
  const std::size_t records = out.size();
  // Each 16-byte record holds tag, checksum, offset and length; the checksum stays 0.
  out.resize(out.size() + 16 * tables.size());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    if (tables[i].tag.size() != 4) throw std::invalid_argument("tag");
    while (out.size() % 4) out.push_back(0);
    const std::size_t at = records + 16 * i;
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<std::uint8_t>(tables[i].tag[k]);
    // Offsets are positions in the whole blob, so inside a collection they count from the start of
    // the file.
    put_u32_at(out, at + 8, static_cast<std::uint32_t>(out.size()));
    put_u32_at(out, at + 12, static_cast<std::uint32_t>(tables[i].bytes.size()));
    put_bytes(out, tables[i].bytes);
  }
  (void)directory;
}

}  // namespace

Blob make_font(const std::vector<Table>& tables) {
  Blob out;
  append_font(out, tables);
  return out;
}

Blob make_collection(const std::vector<std::vector<Table>>& fonts) {
  // ttcf header: tag, version 1.0 and font count, followed by one reserved 4-byte offset per font.
  Blob out = {'t', 't', 'c', 'f'};
  put_u32(out, 0x00010000);
  put_u32(out, static_cast<std::uint32_t>(fonts.size()));
  const std::size_t offsets = out.size();
  out.resize(out.size() + 4 * fonts.size());
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    while (out.size() % 4) out.push_back(0);
    // Each font's directory is aligned to 4 bytes, and its position is patched into the offset
    // array.
    put_u32_at(out, offsets + 4 * i, static_cast<std::uint32_t>(out.size()));
    append_font(out, fonts[i]);
  }
  return out;
}

Blob utf16be(const std::string& utf8) {
  Blob out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::uint32_t c = lead;
    std::size_t length = 1;
    // The lead byte sets the length: 0xE0 and above reads three bytes, 0xC0 to 0xDF reads two, and
    // anything else reads one. C3 A9 gives 0x00E9.
    if (lead >= 0xE0) {
      c = ((lead & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
      length = 3;
    } else if (lead >= 0xC0) {
      c = ((lead & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
      length = 2;
    }
    put_u16(out, c);
    i += length;
  }
  return out;
}

Blob latin1(const std::string& bytes) { return Blob(bytes.begin(), bytes.end()); }

Blob make_name_table(const std::vector<NameRecord>& records) {
  Blob out;
  put_u16(out, 0);
  put_u16(out, static_cast<std::uint32_t>(records.size()));
  // Strings begin after the 6-byte header and the 12-byte records, so with two records they start
  // at 30.
  put_u16(out, static_cast<std::uint32_t>(6 + 12 * records.size()));
  Blob strings;
  for (const NameRecord& r : records) {
    put_u16(out, r.platform);
    put_u16(out, r.encoding);
    // Every record gets language id 0x409.
    put_u16(out, 0x409);
    put_u16(out, r.name_id);
    put_u16(out, static_cast<std::uint32_t>(r.string.size()));
    // Each string offset is relative to the start of the string area.
    put_u16(out, static_cast<std::uint32_t>(strings.size()));
    put_bytes(strings, r.string);
  }
  put_bytes(out, strings);
  return out;
}

Blob family_name_table(const std::string& family) { return make_name_table({{3, 1, 1, utf16be(family)}}); }

Blob make_format4(const std::vector<Segment>& given) {
  std::vector<Segment> segments = given;
  // Format 4 requires a last segment ending at 0xFFFF.
  segments.push_back({0xFFFF, 0xFFFF, 1, {}});
  const std::size_t n = segments.size();
  Blob out;
  put_u16(out, 4);
  put_u16(out, 0);  // length, fixed below
  put_u16(out, 0);
  // segCountX2 is written, and the three search fields after it are left as 0.
  put_u16(out, static_cast<std::uint32_t>(2 * n));
  put_u16(out, 0), put_u16(out, 0), put_u16(out, 0);
  for (const auto& s : segments) put_u16(out, s.end);
  // Reserved word between the end and start code arrays.
  put_u16(out, 0);
  for (const auto& s : segments) put_u16(out, s.start);
  for (const auto& s : segments) put_u16(out, s.id_delta);
  // idRangeOffset words, then the glyph array behind them.
  const std::size_t range_offsets = out.size();
  out.resize(out.size() + 2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    if (segments[i].glyphs.empty()) continue;
    const std::size_t word = range_offsets + 2 * i;
    // idRangeOffset is the byte distance from its own word to the glyphs appended right here; a
    // segment without glyphs keeps 0 and maps through id_delta.
    put_u16_at(out, word, static_cast<std::uint32_t>(out.size() - word));
    for (std::uint16_t g : segments[i].glyphs) put_u16(out, g);
  }
  // The length is patched in once the size is known, capped at 0xFFFF.
  put_u16_at(out, 2, static_cast<std::uint32_t>(std::min<std::size_t>(out.size(), 0xFFFF)));
  return out;
}

Blob make_format12(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& groups) {
  Blob out;
  put_u16(out, 12);
  put_u16(out, 0);
  // The length is 16 header bytes plus 12 per group; language 0 follows.
  put_u32(out, static_cast<std::uint32_t>(16 + 12 * groups.size()));
  put_u32(out, 0);
  put_u32(out, static_cast<std::uint32_t>(groups.size()));
  for (const auto& [first, last] : groups) {
    put_u32(out, first);
    put_u32(out, last);
    // Every group's start glyph is 1.
    put_u32(out, 1);
  }
  return out;
}

Blob make_other_format(std::uint16_t format) {
  Blob out;
  put_u16(out, format);
  out.resize(64, 0x11);
  return out;
}

Blob make_cmap(const std::vector<Blob>& subtables) {
  Blob out;
  put_u16(out, 0);
  put_u16(out, static_cast<std::uint32_t>(subtables.size()));
  // The first subtable follows the 4-byte header and the 8-byte records, and each later one
  // follows the previous subtable.
  std::size_t offset = 4 + 8 * subtables.size();
  for (const Blob& s : subtables) {
    put_u16(out, 3);
    put_u16(out, 1);
    put_u32(out, static_cast<std::uint32_t>(offset));
    offset += s.size();
  }
  for (const Blob& s : subtables) put_bytes(out, s);
  return out;
}

// Delta 1 maps space (0x20) to glyph 0x21.
Blob latin_cmap() { return make_cmap({make_format4({{0x20, 0x7E, 1, {}}})}); }

void write_blob(const std::filesystem::path& path, const Blob& blob) {
  std::filesystem::create_directories(path.parent_path());
  write_file(path, std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()));
}

Blob make_os2(std::uint16_t weight, std::uint16_t selection) {
  Blob out(96, 0);
  put_u16_at(out, 0, 4);
  // Version 4 sits at offset 0, usWeightClass at 4 and fsSelection at 62; everything else stays
  // zero.
  put_u16_at(out, 4, weight);
  put_u16_at(out, 62, selection);
  return out;
}

}  // namespace tavorin::testing
