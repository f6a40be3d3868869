/*
 * Reads a font's family and subfamily names from the raw bytes of its 'name' table. The table
 * opens with a 6-byte header: a count at offset 2 and the string storage offset at 4. Records of
 * 12 bytes follow, each holding platform, encoding, name ID at +6, length at +8 and offset at +10.
 * Both readers walk the records in order and decode each wanted one through decode_name. They
 * answer the preferred name ID at once and hold the first usable fallback until the end. The
 * family reader gives up at any out-of-range or broken record, while the subfamily reader passes
 * such records over.
 */
#include "fonts/font_names.h"

#include "text/code_points.h"

namespace tavorin::fonts {

namespace {

// Name IDs 1 and 4 serve read_font_family_name; 2 and 17 serve read_font_subfamily_name.
constexpr std::uint16_t kFamilyNameId = 1;
constexpr std::uint16_t kSubfamilyNameId = 2;
constexpr std::uint16_t kFullNameId = 4;
constexpr std::uint16_t kTypographicSubfamilyNameId = 17;

constexpr std::size_t kNameHeaderSize = 6;
// Platform, encoding, language, name ID, length and offset, each a big-endian u16.
constexpr std::size_t kNameRecordSize = 12;

// Text means `out` holds the name, Skipped means the platform or encoding is not read, and Broken
// means UTF-16 that strict decoding refused.
enum class Decoded { Text, Skipped, Broken };

// Decodes one record's string by its platform and encoding.
Decoded decode_name(std::uint16_t platform, std::uint16_t encoding, Bytes string, std::string& out) {
  // Platforms 0 and 3 are read as UTF-16BE whatever their encoding.
  if (platform == 0 || platform == 3) {
    auto text = text::decode_utf16_strict(string, text::ByteOrder::BigEndian);
    if (!text) return Decoded::Broken;
    out = std::move(*text);
    return Decoded::Text;
  }
  // Each byte becomes the code point of its own value, so 0xE9 gives U+00E9.
  if (platform == 1 && encoding == 0) {
    out.clear();
    for (std::uint8_t byte : string) text::append_utf8(out, byte);
    return Decoded::Text;
  }
  return Decoded::Skipped;
}

}  // namespace

std::optional<std::string> read_font_family_name(Bytes table) {
  const std::uint64_t l = table.size();
  if (l < kNameHeaderSize) return std::nullopt;
  const std::uint32_t count = u16_at(table, 2);
  const std::uint64_t string_offset = u16_at(table, 4);
  std::optional<std::string> full_name;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t record = kNameHeaderSize + kNameRecordSize * i;
    // Every record, wanted or not, needs its first 8 bytes to show its name ID. A count claiming
    // more records than the table holds therefore ends the search with nothing, unless a family
    // record came first.
    if (!fits(record, 8, l)) return std::nullopt;
    const std::uint16_t name_id = u16_at(table, static_cast<std::size_t>(record) + 6);
    if (name_id != kFamilyNameId && name_id != kFullNameId) continue;
    if (!fits(record, kNameRecordSize, l)) return std::nullopt;
    const std::uint16_t length = u16_at(table, static_cast<std::size_t>(record) + 8);
    const std::uint16_t offset = u16_at(table, static_cast<std::size_t>(record) + 10);
    // A string lies at the storage offset plus the record's offset, counted from the table's
    // start, and the sum is computed in 64 bits.
    if (!fits(string_offset + offset, length, l)) return std::nullopt;
    std::string name;
    const Decoded outcome = decode_name(u16_at(table, static_cast<std::size_t>(record)),
                                        u16_at(table, static_cast<std::size_t>(record) + 2),
                                        table.subspan(string_offset + offset, length), name);
    if (outcome == Decoded::Broken) return std::nullopt;
    // A blank-only name is passed over, but a kept name stays untrimmed.
    if (outcome == Decoded::Skipped || text::trim_white_space(name).empty()) continue;
    if (name_id == kFamilyNameId) return name;
    // Only the first usable full name is kept. With a full name "Arial Bold" followed by a family
    // " Arial ", the answer is " Arial ".
    if (!full_name) full_name = std::move(name);
  }
  return full_name;
}

std::optional<std::string> read_font_subfamily_name(Bytes table) {
  const std::uint64_t l = table.size();
  if (l < kNameHeaderSize) return std::nullopt;
  const std::uint32_t count = u16_at(table, 2);
  const std::uint64_t string_offset = u16_at(table, 4);
  std::optional<std::string> typographic;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t record = kNameHeaderSize + kNameRecordSize * i;
    // A record past the table's end stops reading without failing, so a typographic name found
    // earlier is still answered.
    if (!fits(record, kNameRecordSize, l)) break;
    const std::uint16_t name_id = u16_at(table, static_cast<std::size_t>(record) + 6);
    if (name_id != kSubfamilyNameId && name_id != kTypographicSubfamilyNameId) continue;
    const std::uint16_t length = u16_at(table, static_cast<std::size_t>(record) + 8);
    const std::uint16_t offset = u16_at(table, static_cast<std::size_t>(record) + 10);
    if (!fits(string_offset + offset, length, l)) continue;
    std::string name;
    // Broken and Skipped records are both passed over here.
    if (decode_name(u16_at(table, static_cast<std::size_t>(record)),
                    u16_at(table, static_cast<std::size_t>(record) + 2),
                    table.subspan(string_offset + offset, length), name) != Decoded::Text) {
      continue;
    }
    std::string trimmed(text::trim_white_space(name));
    if (trimmed.empty()) continue;
    // The trimmed copy is answered, unlike in the family reader.
    if (name_id == kSubfamilyNameId) return trimmed;
    if (!typographic) typographic = std::move(trimmed);
  }
  return typographic;
}

}  // namespace tavorin::fonts
