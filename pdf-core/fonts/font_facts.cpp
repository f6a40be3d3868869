/*
 * Reads, through HarfBuzz, what a PDF font descriptor needs from the first face of a font file.
 * That is its PostScript name, the 'head' bounding box, the ascender, descender and cap-height
 * metrics with fallbacks, whether a 'glyf' table exists, and the nominal glyph of each requested
 * character. The font's scale is set to its units per em, so every metric comes back in font
 * units.
 */
#include "fonts/font_facts.h"

#include <hb-ot.h>
#include <hb.h>

#include <cstring>

#include "fonts/harfbuzz_handles.h"
#include "fonts/sfnt_bytes.h"

namespace tavorin::fonts {

namespace {

std::string ot_name(hb_face_t* face, hb_ot_name_id_t id) {
  char buffer[256];
  unsigned length = sizeof buffer;
  // length goes in as the buffer size and comes back as the number of bytes written; a longer name
  // is cut at 256 bytes.
  hb_ot_name_get_utf8(face, id, hb_language_from_string("en", -1), &length, buffer);
  std::string out;
  // What a PostScript name may hold.
  for (char c : std::string_view(buffer, length)) {
    // Non-ASCII bytes fail the range test whether char is signed or not, so UTF-8 sequences are
    // dropped whole.
    if (c > 32 && c < 127 && !std::strchr("[](){}<>/%#", c)) out += c;
  }
  return out;
}

int metric(hb_font_t* font, hb_ot_metrics_tag_t tag, int fallback) {
  hb_position_t value = 0;
  // The fallback stands in when the font does not define the metric.
  return hb_ot_metrics_get_position(font, tag, &value) ? value : fallback;
}

}  // namespace

std::expected<FontFacts, std::string> font_facts(std::span<const std::uint8_t> file,
                                                 std::u32string_view characters) {
  const HbFace face = first_face(file);
  // A glyph count of zero is the only failure reported; every other gap falls back to a default.
  if (hb_face_get_glyph_count(face.get()) == 0) return std::unexpected("the font has no glyphs");
  const HbFont font(hb_font_create(face.get()));
  FontFacts facts;
  facts.units_per_em = hb_face_get_upem(face.get());
  // With the scale equal to units per em, HarfBuzz positions are plain font units.
  hb_font_set_scale(font.get(), static_cast<int>(facts.units_per_em), static_cast<int>(facts.units_per_em));
  facts.postscript_name = ot_name(face.get(), HB_OT_NAME_ID_POSTSCRIPT_NAME);
  // The PostScript name falls back to the family name, then to "Font", so it is never empty.
  if (facts.postscript_name.empty()) facts.postscript_name = ot_name(face.get(), HB_OT_NAME_ID_FONT_FAMILY);
  if (facts.postscript_name.empty()) facts.postscript_name = "Font";
  // The box of every glyph, from the 'head' table.
  const HbBlob head(hb_face_reference_table(face.get(), HB_TAG('h', 'e', 'a', 'd')));
  unsigned length = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(hb_blob_get_data(head.get(), &length));
  const Bytes table(bytes, length);
  auto signed_at = [&](std::size_t offset) {
    const auto value = read_u16(table, offset);
    // The word is reinterpreted as signed 16-bit; a 'head' too short for the offset gives 0.
    return value ? static_cast<int>(static_cast<std::int16_t>(*value)) : 0;
  };
  const HbBlob glyf(hb_face_reference_table(face.get(), HB_TAG('g', 'l', 'y', 'f')));
  facts.truetype_outlines = hb_blob_get_length(glyf.get()) > 0;
  // xMin, yMin, xMax and yMax sit at bytes 36, 38, 40 and 42 of 'head'.
  facts.x_min = signed_at(36);
  facts.y_min = signed_at(38);
  facts.x_max = signed_at(40);
  facts.y_max = signed_at(42);
  // Cap height falls back to the ascent already resolved, which may itself be yMax.
  facts.ascent = metric(font.get(), HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, facts.y_max);
  facts.descent = metric(font.get(), HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, facts.y_min);
  facts.cap_height = metric(font.get(), HB_OT_METRICS_TAG_CAP_HEIGHT, facts.ascent);
  for (const char32_t c : characters) {
    hb_codepoint_t glyph = 0;
    // Glyph 0 and ids above 0xFFFF are left out, so a character missing from glyphs has no usable
    // glyph.
    if (hb_font_get_nominal_glyph(font.get(), c, &glyph) && glyph != 0 && glyph <= 0xFFFF) {
      facts.glyphs[c] = static_cast<std::uint16_t>(glyph);
    }
  }
  return facts;
}

}  // namespace tavorin::fonts
