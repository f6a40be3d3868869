#include "objects/text_objects.h"

#include <cmath>

#include "engine/handles.h"
#include "search/control_chars.h"
#include "text/code_points.h"
#include "text/unicode.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

constexpr char16_t kSpace = u' ';

}  // namespace

std::optional<std::string> text_object_text(const PdfiumApi& api, FPDF_PAGE page, FPDF_PAGEOBJECT object) {
  TextPagePtr text_page = load_text_page(api, page);
  if (!text_page) return std::nullopt;
  const unsigned long bytes = api.FPDFTextObj_GetText(object, text_page.get(), nullptr, 0);
  std::u16string units(bytes / 2, u'\0');
  if (bytes >= 2) {
    api.FPDFTextObj_GetText(object, text_page.get(), reinterpret_cast<FPDF_WCHAR*>(units.data()), bytes);
  }
  while (!units.empty() && units.back() == 0) units.pop_back();
  auto read = text::utf16_to_utf8(units);
  if (!read) return std::nullopt;
  return std::string(std::move(*read));
}

// The engine builds an object's text by walking the whole layout: the
// object's own characters are appended; a space that directly follows one of
// them is appended too; and a line break goes before a character that starts
// a new line (another y) after foreign non-space characters. All of that
// depends only on the characters between two of the object's characters,
// which prefix counts answer in constant time, so one walk serves every object.
PageTextIndex::PageTextIndex(const PdfiumApi& api, FPDF_TEXTPAGE text_page)
    : api_(&api), text_page_(text_page) {
  if (!text_page) return;
  const int count = std::max(0, api.FPDFText_CountChars(text_page));
  std::vector<bool> is_space(static_cast<std::size_t>(count));
  // non_space_before[j]: characters other than U+0020 among 0..j-1.
  std::vector<int> non_space_before(static_cast<std::size_t>(count) + 1, 0);
  for (int j = 0; j < count; ++j) {
    const unsigned int unicode = api.FPDFText_GetUnicode(text_page, j);
    is_space[static_cast<std::size_t>(j)] = unicode == kSpace;
    non_space_before[static_cast<std::size_t>(j) + 1] =
        non_space_before[static_cast<std::size_t>(j)] + (unicode == kSpace ? 0 : 1);

    FPDF_PAGEOBJECT object = api.FPDFText_GetTextObject(text_page, j);
    if (!object) continue;
    ObjectText& entry = objects_[object];
    bool follows_own_char = false;  // no foreign character since the last own one
    bool foreign_text_between = false;
    if (entry.last_index < 0) {
      foreign_text_between = non_space_before[static_cast<std::size_t>(j)] > 0;
    } else if (entry.last_index + 1 == j) {
      follows_own_char = true;
    } else {
      if (is_space[static_cast<std::size_t>(entry.last_index) + 1]) entry.units += kSpace;
      foreign_text_between = non_space_before[static_cast<std::size_t>(j)] -
                                 non_space_before[static_cast<std::size_t>(entry.last_index) + 1] >
                             0;
    }
    double origin_x = 0, origin_y = 0;
    api.FPDFText_GetCharOrigin(text_page, j, &origin_x, &origin_y);
    const auto y = static_cast<float>(origin_y);
    if (std::fabs(entry.line_y - y) > 0 && !follows_own_char && foreign_text_between) {
      entry.line_y = y;
      if (!entry.units.empty()) entry.units += u"\r\n";
    }
    if (unicode != 0) {
      // Units as the engine writes them: one per code point up to U+FFFF.
      if (unicode >= 0x10000 && unicode <= 0x10FFFF) {
        entry.units += static_cast<char16_t>(0xD800 + ((unicode - 0x10000) >> 10));
        entry.units += static_cast<char16_t>(0xDC00 + ((unicode - 0x10000) & 0x3FF));
      } else {
        entry.units += static_cast<char16_t>(unicode);
      }
    }
    entry.char_indices.push_back(j);
    entry.last_index = j;
  }
  // A space right after an object's last character still belongs to it.
  for (auto& [object, entry] : objects_) {
    if (entry.last_index + 1 < count && is_space[static_cast<std::size_t>(entry.last_index) + 1]) {
      entry.units += kSpace;
    }
  }
}

std::string PageTextIndex::text_of(FPDF_PAGEOBJECT object) const {
  const auto found = objects_.find(object);
  if (found == objects_.end()) return {};
  std::u16string_view units = found->second.units;
  while (!units.empty() && units.back() == 0) units.remove_suffix(1);
  auto text = text::utf16_to_utf8(units);
  if (!text) return {};
  for (char c : *text) {
    if (text::is_control_char(static_cast<unsigned char>(c))) {
      return text::encode_utf8(
          normalize_control_chars(*api_, text_page_, text::decode_utf8(*text), found->second.char_indices));
    }
  }
  return std::move(*text);
}

const std::vector<int>& PageTextIndex::char_indices_of(FPDF_PAGEOBJECT object) const {
  static const std::vector<int> kNone;
  const auto found = objects_.find(object);
  return found == objects_.end() ? kNone : found->second.char_indices;
}

float text_object_font_size(const PdfiumApi& api, FPDF_PAGEOBJECT object) {
  float size = 0;
  if (!api.FPDFTextObj_GetFontSize(object, &size)) return 0;
  FS_MATRIX m{};
  if (!api.FPDFPageObj_GetMatrix(object, &m)) return 0;
  // The glyphs' height is the text space's unit height measured across the
  // baseline: |det| / |baseline direction|, which is d for upright text.
  const float along = std::hypot(m.a, m.b);
  const float scale = along > 0 ? std::fabs(m.a * m.d - m.b * m.c) / along : std::hypot(m.c, m.d);
  return size * scale;
}

}  // namespace tavorin::pdf
