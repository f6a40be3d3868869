#include "fonts/font_subset.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

#include "fonts/cff_outlines.h"
#include "fonts/harfbuzz_handles.h"

namespace tavorin::fonts {

namespace {

struct InputFree {
  void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};

// Shaping tables: a PDF places glyphs by number and never consults them.
constexpr hb_tag_t kShapingTables[] = {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'),
                                       HB_TAG('G', 'D', 'E', 'F'), HB_TAG('B', 'A', 'S', 'E'),
                                       HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H')};

// The subset tag for a character set: six capital letters from its hash.
std::string subset_tag(const std::u32string& characters) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char32_t c : characters) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (c >> shift) & 0xFF;
      hash *= 1099511628211ull;
    }
  }
  std::string tag;
  for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  return tag;
}

// A name of the face in English (or the first there is), as UTF-8.
std::string face_name(hb_face_t* face, hb_ot_name_id_t id) {
  char buffer[256];
  unsigned length = sizeof buffer;
  hb_ot_name_get_utf8(face, id, hb_language_from_string("en", -1), &length, buffer);
  return std::string(buffer, length);
}

void append_u16(std::string& out, unsigned value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFF);
}

// A 'name' table naming the font `family` `style`, PostScript name `ps_name`
// (printable ASCII), in Windows Unicode and Macintosh Roman records.
std::string name_table(const std::string& family, const std::string& style, const std::string& ps_name) {
  struct Record {
    unsigned platform, encoding, language, id;
    std::string bytes;
  };
  auto utf16 = [](const std::string& ascii) {
    std::string out;
    for (unsigned char c : ascii) append_u16(out, c < 0x80 ? c : '?');
    return out;
  };
  auto ascii = [](const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += static_cast<char>(c < 0x80 ? c : '?');
    return out;
  };
  const std::string full = style.empty() || style == "Regular" ? family : family + " " + style;
  const Record records[] = {
      {1, 0, 0, 1, ascii(family)},   {1, 0, 0, 2, ascii(style)},       {1, 0, 0, 4, ascii(full)},
      {1, 0, 0, 6, ps_name},         {3, 1, 0x409, 1, utf16(family)},  {3, 1, 0x409, 2, utf16(style)},
      {3, 1, 0x409, 4, utf16(full)}, {3, 1, 0x409, 6, utf16(ps_name)},
  };
  std::string table, strings;
  append_u16(table, 0);  // format
  append_u16(table, std::size(records));
  append_u16(table, 6 + 12 * std::size(records));
  for (const Record& record : records) {
    for (unsigned value :
         {record.platform, record.encoding, record.language, record.id,
          static_cast<unsigned>(record.bytes.size()), static_cast<unsigned>(strings.size())}) {
      append_u16(table, value);
    }
    strings += record.bytes;
  }
  return table + strings;
}

// Tables of a variable font's variations, which CFF outlines written at the
// default instance no longer have.
constexpr hb_tag_t kVariationTables[] = {HB_TAG('f', 'v', 'a', 'r'), HB_TAG('g', 'v', 'a', 'r'),
                                         HB_TAG('a', 'v', 'a', 'r'), HB_TAG('c', 'v', 'a', 'r'),
                                         HB_TAG('H', 'V', 'A', 'R'), HB_TAG('V', 'V', 'A', 'R'),
                                         HB_TAG('M', 'V', 'A', 'R'), HB_TAG('S', 'T', 'A', 'T')};

bool left_out_with_cff2(hb_tag_t tag) {
  return tag == HB_TAG('C', 'F', 'F', '2') ||
         std::ranges::find(kVariationTables, tag) != std::end(kVariationTables) ||
         std::ranges::find(kShapingTables, tag) != std::end(kShapingTables);
}

// The face with its 'name' table replaced by one for a cut of it: the same
// names, the PostScript name behind `tag`. With `cff`, its CFF2 outlines
// are replaced by that CFF program, without the tables of variations and
// shaping.
HbFace renamed_face(hb_face_t* face, const std::string& tag, const std::vector<std::uint8_t>* cff = nullptr) {
  std::string family = face_name(face, HB_OT_NAME_ID_FONT_FAMILY);
  std::string style = face_name(face, HB_OT_NAME_ID_FONT_SUBFAMILY);
  std::string ps_name;
  for (char c : face_name(face, HB_OT_NAME_ID_POSTSCRIPT_NAME)) {
    // What a PostScript name may hold; a font without one goes by its family.
    if (c > 32 && c < 127 && !std::strchr("[](){}<>/%", c)) ps_name += c;
  }
  if (ps_name.empty()) {
    for (char c : family) {
      if (c > 32 && c < 127 && !std::strchr("[](){}<>/%", c)) ps_name += c;
    }
  }
  if (family.empty()) family = ps_name;
  HbFace builder(hb_face_builder_create());
  hb_tag_t tags[64];
  for (unsigned offset = 0;;) {
    unsigned count = std::size(tags);
    hb_face_get_table_tags(face, offset, &count, tags);
    for (unsigned i = 0; i < count; ++i) {
      if (tags[i] == HB_TAG('n', 'a', 'm', 'e') || (cff && left_out_with_cff2(tags[i]))) continue;
      HbBlob table(hb_face_reference_table(face, tags[i]));
      hb_face_builder_add_table(builder.get(), tags[i], table.get());
    }
    if (count < std::size(tags)) break;
    offset += count;
  }
  const std::string names = name_table(family, style, tag + "+" + ps_name);
  HbBlob name(hb_blob_create(names.data(), static_cast<unsigned>(names.size()), HB_MEMORY_MODE_DUPLICATE,
                             nullptr, nullptr));
  hb_face_builder_add_table(builder.get(), HB_TAG('n', 'a', 'm', 'e'), name.get());
  if (cff) {
    HbBlob program(hb_blob_create(reinterpret_cast<const char*>(cff->data()),
                                  static_cast<unsigned>(cff->size()), HB_MEMORY_MODE_DUPLICATE, nullptr,
                                  nullptr));
    hb_face_builder_add_table(builder.get(), HB_TAG('C', 'F', 'F', ' '), program.get());
  }
  return builder;
}

bool has_table(hb_face_t* face, hb_tag_t tag) {
  HbBlob table(hb_face_reference_table(face, tag));
  return hb_blob_get_length(table.get()) != 0;
}

std::vector<std::uint8_t> face_bytes(hb_face_t* face) {
  HbBlob blob(hb_face_reference_blob(face));
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob.get(), &length);
  if (!data) return {};
  return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data),
                                   reinterpret_cast<const std::uint8_t*>(data) + length);
}

// A cut of a font with CFF2 outlines whose glyphs unfold further than the
// subsetter follows: every glyph keeps its number, the glyphs of
// `characters` their outlines, written as CFF, and every other glyph is
// empty; the character map stays whole. Nothing for a font without CFF2
// outlines; the conversion's refusal when they cannot be written.
std::optional<std::expected<std::vector<std::uint8_t>, std::string>> cff2_cut(
    std::span<const std::uint8_t> file, hb_face_t* face, const std::u32string& characters,
    const std::string& tag) {
  if (!has_table(face, HB_TAG('C', 'F', 'F', '2'))) return std::nullopt;
  std::vector<bool> outlined(hb_face_get_glyph_count(face));
  HbFont font(hb_font_create(face));
  for (const char32_t c : characters) {
    hb_codepoint_t glyph = 0;
    if (hb_font_get_nominal_glyph(font.get(), c, &glyph) && glyph < outlined.size()) outlined[glyph] = true;
  }
  auto outlines = read_cff_outlines(file, &outlined);
  if (!outlines) return std::unexpected(outlines.error());
  if (!*outlines) return std::unexpected(std::string("шрифт не удалось урезать"));
  HbFace cut = renamed_face(face, tag, &(*outlines)->table);
  auto bytes = face_bytes(cut.get());
  if (bytes.empty()) return std::unexpected(std::string("шрифт не удалось урезать"));
  return bytes;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> subset_font(std::span<const std::uint8_t> file,
                                                                  const std::u32string& characters) {
  if (file.size() > UINT32_MAX) return std::unexpected(std::string("файл шрифта слишком велик"));
  HbFace face = first_face(file);
  if (hb_face_get_glyph_count(face.get()) == 0) return std::unexpected(std::string("в файле нет шрифта"));
  std::unique_ptr<hb_subset_input_t, InputFree> input(hb_subset_input_create_or_fail());
  if (!input) return std::unexpected(std::string("не хватило памяти"));
  hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
  for (char32_t c : characters) hb_set_add(unicodes, static_cast<hb_codepoint_t>(c));
  hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t tag : kShapingTables) hb_set_add(dropped, tag);
  hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);

  const std::string tag = subset_tag(characters);
  HbFace renamed = renamed_face(face.get(), tag);
  HbFace cut(hb_subset_or_fail(renamed.get(), input.get()));
  // The subsetter gives up on CFF2 outlines it cannot follow, and may
  // answer a cut without them.
  if (!cut || (has_table(face.get(), HB_TAG('C', 'F', 'F', '2')) &&
               !has_table(cut.get(), HB_TAG('C', 'F', 'F', '2')))) {
    if (auto own = cff2_cut(file, face.get(), characters, tag)) return std::move(*own);
    return std::unexpected(std::string("шрифт не удалось урезать"));
  }
  auto bytes = face_bytes(cut.get());
  if (bytes.empty()) return std::unexpected(std::string("шрифт не удалось урезать"));
  return bytes;
}

std::expected<char32_t, std::string> first_mapped_character(std::span<const std::uint8_t> file) {
  if (file.size() > UINT32_MAX) return std::unexpected(std::string("файл шрифта слишком велик"));
  HbFace face = first_face(file);
  HbSet mapped(hb_set_create());
  hb_face_collect_unicodes(face.get(), mapped.get());
  hb_codepoint_t first = HB_SET_VALUE_INVALID;
  if (!hb_set_next(mapped.get(), &first)) return std::unexpected(std::string("в шрифте нет таблицы знаков"));
  return static_cast<char32_t>(first);
}

}  // namespace tavorin::fonts
