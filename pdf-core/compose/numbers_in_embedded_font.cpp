/*
 * Turns a numbering plan into page-number overlays set in an installed font that can show the
 * labels' letters. Every distinct character of all the labels is gathered first, so that a font
 * can be chosen and cut down to just those characters. The cut is loaded into a scratch engine
 * document, which exists only to measure glyph widths. For each label, a UTF-16 text and its
 * two-byte glyph codes are built, and a scratch text object is handed to add_number_overlay. One
 * OverlayFont, shared read-only, serves every overlay.
 */
#include "compose/numbers_in_embedded_font.h"

#include <algorithm>
#include <memory>

#include "compose/page_numbering.h"
#include "document/page_access.h"
#include "engine/handles.h"
#include "fonts/font_file_loading.h"
#include "fonts/font_subset.h"
#include "objects/object_bounds.h"
#include "platform/platform_values.h"
#include "text/code_points.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

CoreError step_failed(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

// The first installed Unicode font with TrueType outlines that has every
// character, else the first such font that can be read at all, with its
// facts (Helvetica's metrics first, then fonts for the scripts of Asia).
struct ChosenFont {
  std::vector<std::uint8_t> bytes;
  fonts::FontFacts facts;
};
// A font covers the text when it maps as many glyphs as there are characters. That count is only
// right because the caller passes each character once. The first readable font that falls short is
// kept as a fallback.
std::optional<ChosenFont> choose_font(const std::u32string& characters) {
  std::optional<ChosenFont> first;
  for (const auto& path : platform::answer_font_candidates()) {
    auto file = fonts::load_font_file(path.string());
    if (!file) continue;
    auto facts = fonts::font_facts(file->bytes, characters);
    if (!facts || !facts->truetype_outlines) continue;
    const bool covers = facts->glyphs.size() == characters.size();
    if (covers) return ChosenFont{std::move(file->bytes), std::move(*facts)};
    if (!first) first = ChosenFont{std::move(file->bytes), std::move(*facts)};
  }
  return first;
}

}  // namespace

std::expected<void, CoreError> numbers_in_embedded_font(const PdfiumLock& lock, LoadedDocument& document,
                                                        const Numbering& numbering, std::uint64_t page_count,
                                                        PageOverlays& overlays) {
  if (numbering.size_pt <= 0)
    return std::unexpected(CoreError::unsupported("кегль номера должен быть больше нуля"));
  // When the numbering yields no labels, nothing is loaded and no overlay is added.
  const auto labels = number_labels(numbering, page_count);
  if (labels.empty()) return {};
  std::u32string characters;
  for (const auto& [index, label] : labels) {
    const std::u32string decoded = text::decode_utf8(label);
    characters.insert(characters.end(), decoded.begin(), decoded.end());
  }
  // Sorting and removing repeats leaves each character once. For "Стр. 1" and "Стр. 2", that gives
  // 'С', 'т', 'р', '.', ' ', '1' and '2', which choose_font's coverage count needs.
  std::sort(characters.begin(), characters.end());
  characters.erase(std::unique(characters.begin(), characters.end()), characters.end());

  auto chosen = choose_font(characters);
  if (!chosen) return std::unexpected(CoreError::unsupported("не найден шрифт для номеров страниц"));
  auto font = std::make_shared<OverlayFont>();
  // The cut keeps each glyph's number, so the whole font's facts hold for it.
  auto cut = fonts::subset_font(chosen->bytes, characters);
  // When the cut cannot be made, the whole font file is embedded instead.
  font->file = cut ? std::move(*cut) : std::move(chosen->bytes);
  font->facts = std::move(chosen->facts);
  // The PostScript name is read back from the bytes actually embedded, so that the name matches
  // that file.
  if (auto named = fonts::font_facts(font->file, {})) font->facts.postscript_name = named->postscript_name;

  // The engine measures the numbers in the cut, loaded into a document of
  // its own so that the document saved gets nothing of it.
  const PdfiumApi& api = document.api();
  DocumentPtr scratch(api.FPDF_CreateNewDocument(), DocumentCloser{&api});
  if (!scratch) return std::unexpected(step_failed("creating a document to measure the numbers in"));
  // The final 1 asks the engine to load the font as a CID font. Its text is then addressed by
  // two-byte glyph numbers, as the codes built below are.
  FontPtr loaded(
      api.FPDFText_LoadFont(scratch.get(), font->file.data(), static_cast<std::uint32_t>(font->file.size()),
                            engine_const::kFontTrueType, 1),
      FontCloser{&api});
  if (!loaded) return std::unexpected(step_failed("loading the font of the numbers"));
  for (const char32_t c : characters) {
    const auto glyph = font->facts.glyphs.find(c);
    // A character the font lacks gets neither a width nor a character entry.
    if (glyph == font->facts.glyphs.end()) continue;
    float width = 0;
    // Widths are measured at size 1000, so they come out in thousandths of the font size, keyed by
    // glyph number.
    if (api.FPDFFont_GetGlyphWidth(loaded.get(), static_cast<std::uint32_t>(c), 1000, &width)) {
      font->widths[glyph->second] = width;
    }
    font->characters[glyph->second] = c;
  }
  const std::shared_ptr<const OverlayFont> shared = font;

  for (const auto& [index, label] : labels) {
    std::u16string wide = text::utf8_to_utf16(label);
    std::string codes;
    for (const char32_t c : text::decode_utf8(label)) {
      const auto glyph = shared->facts.glyphs.find(c);
      // A character with no glyph is written as glyph 0. Each number goes in big-endian: glyph
      // 0x0123 becomes the bytes 0x01 and 0x23.
      const std::uint16_t number = glyph == shared->facts.glyphs.end() ? 0 : glyph->second;
      codes += static_cast<char>(number >> 8);
      codes += static_cast<char>(number & 0xFF);
    }
    // The text object lives in the scratch document, so measuring and placing it leaves the saved
    // document untouched.
    PageObjectPtr text(api.FPDFPageObj_CreateTextObj(scratch.get(), loaded.get(), numbering.size_pt),
                       PageObjectDestroyer{&api});
    if (!text || !api.FPDFText_SetText(text.get(), reinterpret_cast<FPDF_WIDESTRING>(wide.c_str()))) {
      return std::unexpected(step_failed("setting the number's text"));
    }
    auto added = add_number_overlay(
        lock, document, numbering, index, page_count, text.get(),
        OverlayText{.text = std::move(wide), .codes = std::move(codes), .font = shared}, overlays);
    // The first label that fails stops the loop. Overlays already added for earlier labels stay in
    // `overlays`.
    if (!added) return added;
  }
  return {};
}

}  // namespace tavorin::pdf
