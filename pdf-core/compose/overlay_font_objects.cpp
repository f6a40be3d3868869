/*
 * Writes an overlay font as PDF objects through the caller's numbering callback and returns the
 * number of the top-level Type 0 font. The objects are written in this order: the deflated font
 * file stream, the descriptor that points to it, the CID font with its widths, the ToUnicode map,
 * and the Type 0 dictionary. Each object is numbered before any object that refers to it.
 */
#include "compose/overlay_font_objects.h"

#include <fmt/format.h>

#include "compose/update_object_text.h"
#include "text/pdf_number.h"

namespace tavorin::pdf {

namespace {

std::string reference(std::uint32_t number) { return fmt::format("{} 0 R", number); }

// The character as UTF-16BE hex digits.
std::string utf16_hex(char32_t c) {
  // Characters above the BMP become a surrogate pair. For example, U+1F600 gives v = 0xF600, a
  // high half of 0xD800 + 0x3D and a low half of 0xDC00 + 0x200, written as D83DDE00.
  if (c < 0x10000) return fmt::format("{:04X}", static_cast<unsigned>(c));
  const char32_t v = c - 0x10000;
  return fmt::format("{:04X}{:04X}", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
}

// A ToUnicode map from two-byte glyph numbers to the characters they show.
std::string to_unicode(const OverlayFont& font) {
  // The single codespace range <0000> to <FFFF> matches the two-byte codes that Identity-H uses.
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // At most 100 entries a block.
  auto entry = font.characters.begin();
  // Entries are emitted in bfchar blocks whose count is written after each block is filled. For
  // example, 250 characters give blocks of 100, 100 and 50, and no characters give no block.
  while (entry != font.characters.end()) {
    std::string block;
    int count = 0;
    for (; entry != font.characters.end() && count < 100; ++entry, ++count) {
      block += fmt::format("<{:04X}> <{}>\n", entry->first, utf16_hex(entry->second));
    }
    map += fmt::format("{} beginbfchar\n{}endbfchar\n", count, block);
  }
  return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
}

}  // namespace

std::optional<std::uint32_t> write_overlay_font(const OverlayFont& font,
                                                const std::function<std::uint32_t(std::string)>& new_object) {
  const fonts::FontFacts& facts = font.facts;
  const auto packed = deflated(font.file);
  // Returns before any object is numbered, so a failed pack writes nothing.
  if (!packed) return std::nullopt;
  const std::uint32_t file =
      new_object(stream_object(*packed, fmt::format("/Length1 {} /Filter /FlateDecode ", font.file.size())));
  // Converts font units to 1000 per em, and the max guards against zero units_per_em. For example,
  // with 2048 units an ascent of 1900 becomes about 928.
  const double scale = 1000.0 / std::max(facts.units_per_em, 1u);
  auto scaled = [&](int value) { return text::pdf_number(static_cast<float>(value * scale)); };
  const std::string name = facts.postscript_name;
  const std::uint32_t descriptor = new_object(fmt::format(
      "<</Type /FontDescriptor /FontName /{} /Flags 32 /FontBBox [{} {} {} {}] /ItalicAngle 0 /Ascent {} "
      "/Descent {} /CapHeight {} /StemV 80 /FontFile2 {}>>",
      name, scaled(facts.x_min), scaled(facts.y_min), scaled(facts.x_max), scaled(facts.y_max),
      scaled(facts.ascent), scaled(facts.descent), scaled(facts.cap_height), reference(file)));
  std::string widths;
  // Each glyph gets its own W entry; glyphs that are not listed take the /DW default of 1000.
  for (const auto& [glyph, width] : font.widths) {
    widths += fmt::format("{} [{}] ", glyph, text::pdf_number(width));
  }
  const std::uint32_t cid_font = new_object(fmt::format(
      "<</Type /Font /Subtype /CIDFontType2 /BaseFont /{} /CIDSystemInfo <</Registry (Adobe) /Ordering "
      "(Identity) /Supplement 0>> /FontDescriptor {} /DW 1000 /W [{}] /CIDToGIDMap /Identity>>",
      name, reference(descriptor), widths));
  const std::string map = to_unicode(font);
  const std::uint32_t unicode = new_object(stream_object(map));
  return new_object(
      fmt::format("<</Type /Font /Subtype /Type0 /BaseFont /{} /Encoding /Identity-H /DescendantFonts [{}] "
                  "/ToUnicode {}>>",
                  name, reference(cid_font), reference(unicode)));
}

}  // namespace tavorin::pdf
