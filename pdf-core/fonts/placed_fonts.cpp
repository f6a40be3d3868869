/*
 * Gives placed text an engine font embedded from a font file, sharing one embedded subset per file
 * across texts and growing it when a text needs characters it lacks. placed_font_for finds or
 * creates the document's PlacedFont record for a file by comparing bytes. It returns that record's
 * current font when the font covers the text, and otherwise calls embed_grown. embed_grown cuts
 * the file to the union of the old and new characters, or falls back to the whole file, and makes
 * the result current. set_text_in_placed_font uses the same growth to replace a text object set in
 * one of these fonts, and hold_placed_font marks such fonts as held; all of them read and change
 * the PlacedFont list kept in LoadedDocument.
 */
#include "fonts/placed_fonts.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/handles.h"
#include "fonts/cff_outlines.h"
#include "fonts/font_subset.h"
#include "fonts/glyph_coverage.h"
#include "text/code_points.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

constexpr int kTrueTypeFont = 2;  // FPDF_FONT_TRUETYPE

CoreError engine_error(const PdfiumApi& api, const char* step) {
  return error_from_pdfium_text(EngineFailure::from_last_error(api.FPDF_GetLastError(), step));
}

// Sorted, duplicate-free copy of the text's code points, the form that covers and std::set_union
// need; for example U"abca" becomes U"abc".
std::u32string sorted_unique(std::u32string_view text) {
  std::u32string characters(text);
  std::sort(characters.begin(), characters.end());
  characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
  return characters;
}

// std::includes relies on both lists being sorted and unique, which sorted_unique and set_union
// keep; an empty wanted list is always covered.
bool covers(const PlacedFont& placed, const std::u32string& wanted) {
  return placed.whole_file ||
         std::includes(placed.characters.begin(), placed.characters.end(), wanted.begin(), wanted.end());
}

// Embeds the cut of `placed`'s file for its characters plus `wanted`, which
// becomes its current font. When the file cannot be cut (or the engine
// refuses the cut), the whole file is embedded: it shows every character.
std::expected<FPDF_FONT, CoreError> embed_grown(LoadedDocument& document, PlacedFont& placed,
                                                const std::u32string& wanted) {
  // The union of two sorted unique lists stays sorted and unique: characters {a, c} plus wanted
  // {b, c} give {a, b, c}.
  std::u32string characters;
  std::set_union(placed.characters.begin(), placed.characters.end(), wanted.begin(), wanted.end(),
                 std::back_inserter(characters));
  const PdfiumApi& api = document.api();
  // The final argument 1 asks PDFium to load the bytes as a CID font; a null result means the
  // engine refused them.
  auto load = [&](std::span<const std::uint8_t> bytes) {
    return api.FPDFText_LoadFont(document.handle(), bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                 kTrueTypeFont, 1);
  };
  // The engine embeds every font as TrueType; saving writes CFF outlines
  // (CFF2 ones made CFF) under their own type. A font whose CFF2 outlines
  // cannot be made CFF would be embedded under a type it does not have.
  std::optional<bool> cff;
  auto refusal = [](const std::string& reason) {
    return std::unexpected(
        CoreError::unsupported("шрифт нельзя встроить в PDF (" + reason + "); выберите другой шрифт"));
  };
  // Reads the outline info before loading, so a program the reader rejects is refused with the
  // reader's reason instead of being loaded.
  auto checked_load = [&](std::span<const std::uint8_t> bytes) -> std::expected<FPDF_FONT, CoreError> {
    auto outlines = fonts::read_cff_outlines(bytes);
    if (!outlines) return refusal(outlines.error());
    cff = outlines->has_value();
    return load(bytes);
  };
  // Cut covering every character seen so far; a failure other than the CFF2 one checked below
  // falls through to embedding the whole file.
  auto cut = fonts::subset_font(placed.file, characters);
  // CFF2 outlines the cut could not write would fail the same way whole.
  if (!cut && cut.error().starts_with("контуры CFF2")) return refusal(cut.error());
  FPDF_FONT font = nullptr;
  if (cut) {
    auto loaded = checked_load(*cut);
    if (!loaded) return loaded;
    font = *loaded;
  }
  // A null font here means the cut failed or the engine refused it, so the whole file is tried
  // next.
  const bool whole_file = !font;
  if (whole_file) {
    auto loaded = checked_load(placed.file);
    if (!loaded) return loaded;
    font = *loaded;
  }
  // Both the cut and the whole file were refused by the engine.
  if (!font) return std::unexpected(engine_error(api, "loading the font"));
  const std::span<const std::uint8_t> program =
      whole_file ? std::span<const std::uint8_t>(placed.file) : *cut;
  // Only programs found to hold CFF outlines are recorded in cff_programs, from the bytes actually
  // embedded.
  if (cff.value_or(false)) placed.cff_programs.push_back(fonts::program_print(program));
  // loaded keeps every cut of this file ever made, so objects set in older cuts are still
  // recognised by set_text_in_placed_font and hold_placed_font.
  document.keep_font(font);
  placed.loaded.push_back(font);
  placed.current = font;
  // Updated only after a successful load, so a failed growth leaves the previous cut current and
  // its character list unchanged.
  placed.characters = std::move(characters);
  placed.whole_file = whole_file;
  return font;
}

}  // namespace

std::expected<FPDF_FONT, CoreError> placed_font_for(LoadedDocument& document,
                                                    std::span<const std::uint8_t> file,
                                                    std::u32string_view text) {
  const std::u32string wanted = sorted_unique(text);
  auto& placed_fonts = document.placed_fonts();
  // Files are matched by content rather than by pointer, so the same bytes passed from different
  // buffers share one record.
  auto same_file = std::find_if(placed_fonts.begin(), placed_fonts.end(), [&](const PlacedFont& placed) {
    return placed.file.size() == file.size() &&
           std::memcmp(placed.file.data(), file.data(), file.size()) == 0;
  });
  // First text in this file: the new record has no current font, so the check below always grows
  // it.
  if (same_file == placed_fonts.end()) {
    PlacedFont placed;
    placed.file.assign(file.begin(), file.end());
    // A cut always maps at least one character, which the engine needs to
    // take the font at all, even for a text of spaces the font lacks.
    if (auto first = fonts::first_mapped_character(file)) placed.characters.push_back(*first);
    placed_fonts.push_back(std::move(placed));
    same_file = std::prev(placed_fonts.end());
  }
  // Reuses the current cut when it already has every character, so texts in the same characters
  // share one embedded font.
  if (same_file->current && covers(*same_file, wanted)) return same_file->current;
  return embed_grown(document, *same_file, wanted);
}

// Adds the font to held in each record that loaded it, at most once per record; a font no record
// loaded is ignored.
void hold_placed_font(LoadedDocument& document, FPDF_FONT font) {
  for (PlacedFont& placed : document.placed_fonts()) {
    if (std::find(placed.loaded.begin(), placed.loaded.end(), font) == placed.loaded.end()) continue;
    if (std::find(placed.held.begin(), placed.held.end(), font) == placed.held.end())
      placed.held.push_back(font);
  }
}

std::optional<std::expected<void, CoreError>> set_text_in_placed_font(LoadedDocument& document,
                                                                      FPDF_PAGE page, std::uint32_t index,
                                                                      FPDF_PAGEOBJECT object,
                                                                      std::string_view text) {
  const PdfiumApi& api = document.api();
  FPDF_FONT used = api.FPDFTextObj_GetFont(object);
  auto& placed_fonts = document.placed_fonts();
  auto placed = std::find_if(placed_fonts.begin(), placed_fonts.end(), [&](const PlacedFont& candidate) {
    return std::find(candidate.loaded.begin(), candidate.loaded.end(), used) != candidate.loaded.end();
  });
  // nullopt means the call does not apply: the object has no font, or its font is not a cut that
  // placed text loaded.
  if (!used || placed == placed_fonts.end()) return std::nullopt;
  auto missing = fonts::font_code_points(placed->file, text);
  // It also does not apply when the file's code points cannot be read or the file lacks a
  // character of the text.
  if (!missing || !missing->empty()) return std::nullopt;

  const std::u32string characters = text::decode_utf8(text);
  const std::u32string wanted = sorted_unique(characters);
  // The object's own cut may be an older one; the current cut is used when it covers the text,
  // otherwise a grown cut.
  FPDF_FONT font = placed->current;
  if (!covers(*placed, wanted)) {
    auto grown = embed_grown(document, *placed, wanted);
    if (!grown) return std::unexpected(grown.error());
    font = *grown;
  }
  float size = 0;
  FS_MATRIX matrix{};
  unsigned fill[4] = {0, 0, 0, 255}, stroke[4] = {0, 0, 0, 255};
  if (!api.FPDFTextObj_GetFontSize(object, &size) || !api.FPDFPageObj_GetMatrix(object, &matrix)) {
    return std::unexpected(engine_error(api, "reading the text object"));
  }
  // Colours are copied to the replacement only when the object reports them, so the black defaults
  // are never applied on their own.
  const bool has_fill = api.FPDFPageObj_GetFillColor(object, &fill[0], &fill[1], &fill[2], &fill[3]);
  const bool has_stroke =
      api.FPDFPageObj_GetStrokeColor(object, &stroke[0], &stroke[1], &stroke[2], &stroke[3]);

  // The owning pointer destroys the new object on any failure before the page takes it.
  PageObjectPtr replacement(api.FPDFPageObj_CreateTextObj(document.handle(), font, size),
                            PageObjectDestroyer{&api});
  if (!replacement) return std::unexpected(engine_error(api, "creating a text object"));
  // PDFium takes the text as UTF-16 through FPDF_WIDESTRING.
  const std::u16string wide = text::utf8_to_utf16(std::string(text));
  if (!api.FPDFText_SetText(replacement.get(), reinterpret_cast<FPDF_WIDESTRING>(wide.c_str())) ||
      !api.FPDFPageObj_SetMatrix(replacement.get(), &matrix) ||
      (has_fill && !api.FPDFPageObj_SetFillColor(replacement.get(), fill[0], fill[1], fill[2], fill[3])) ||
      (has_stroke &&
       !api.FPDFPageObj_SetStrokeColor(replacement.get(), stroke[0], stroke[1], stroke[2], stroke[3]))) {
    return std::unexpected(engine_error(api, "setting up the text object"));
  }
  // Removal comes before insertion at the same index, so the replacement takes the old object's
  // number: remove object 3, insert at 3, and objects 0 to 2 and 4 onward keep their numbers.
  if (!api.FPDFPage_RemoveObject(page, object))
    return std::unexpected(engine_error(api, "taking the old text off"));
  // The removed object is now owned here and is destroyed on return, unless it goes back onto the
  // page below.
  PageObjectPtr removed(object, PageObjectDestroyer{&api});
  if (!api.FPDFPage_InsertObjectAtIndex(page, replacement.get(), index)) {
    // Put back where it was, so no number moves.
    if (api.FPDFPage_InsertObjectAtIndex(page, removed.get(), index)) (void)removed.release();
    return std::unexpected(engine_error(api, "putting the new text in place"));
  }
  (void)replacement.release();  // the page owns it now
  return std::expected<void, CoreError>{};
}

}  // namespace tavorin::pdf
