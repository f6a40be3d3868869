#include "objects/word_gaps.h"

#include <optional>
#include <string>

#include "engine/handles.h"
#include "objects/text_objects.h"
#include "text/code_points.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

// A space narrower than this part of the font size keeps no words apart
// (the thinnest space fonts carry is about a sixth of it).
constexpr float kLeastGap = 0.05f;

CoreError engine_refusal(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

std::optional<char32_t> first_visible(std::u32string_view text) {
  for (char32_t c : text) {
    if (!text::is_white_space(c)) return c;
  }
  return std::nullopt;
}

// The width of `text` set in `font` at `size` on a trial object of its
// own; nothing when the engine does not take the text.
std::optional<float> set_width(const PdfiumApi& api, FPDF_DOCUMENT document, FPDF_FONT font, float size,
                               std::u32string_view text) {
  PageObjectPtr probe(api.FPDFPageObj_CreateTextObj(document, font, size), PageObjectDestroyer{&api});
  const std::u16string units = text::utf8_to_utf16(text::encode_utf8(text));
  if (!probe || !api.FPDFText_SetText(probe.get(), reinterpret_cast<FPDF_WIDESTRING>(units.c_str()))) {
    return std::nullopt;
  }
  float left = 0, bottom = 0, right = 0, top = 0;
  if (!api.FPDFPageObj_GetBounds(probe.get(), &left, &bottom, &right, &top)) return std::nullopt;
  return right - left;
}

}  // namespace

bool has_word_gap(std::u32string_view text) {
  bool word_before = false, gap = false;
  for (char32_t c : text) {
    if (text::is_white_space(c)) {
      gap = word_before;
    } else {
      if (gap) return true;
      word_before = true;
    }
  }
  return false;
}

std::expected<bool, CoreError> keeps_word_gaps(const PdfiumApi& api, FPDF_DOCUMENT document, FPDF_PAGE page,
                                               FPDF_PAGEOBJECT object, std::string_view text) {
  const std::u32string wanted = text::decode_utf8(text);
  const std::optional<std::string> now = text_object_text(api, page, object);
  const std::u32string current = now ? text::decode_utf8(*now) : std::u32string();
  if (!has_word_gap(wanted) && !has_word_gap(current)) return true;

  // Two letters the font shows, set close and a space apart.
  const std::optional<char32_t> letter =
      first_visible(wanted) ? first_visible(wanted) : first_visible(current);
  if (!letter) return true;
  float size = 0;
  if (!api.FPDFTextObj_GetFontSize(object, &size) || !(size > 0)) size = 1;
  FPDF_FONT font = api.FPDFTextObj_GetFont(object);
  if (!font) return std::unexpected(engine_refusal("reading the font of the text"));
  const std::optional<float> close = set_width(api, document, font, size, std::u32string{*letter, *letter});
  if (!close) return std::unexpected(engine_refusal("trying the text"));
  const std::optional<float> apart =
      set_width(api, document, font, size, std::u32string{*letter, U' ', *letter});
  return apart && *apart - *close > kLeastGap * size;
}

}  // namespace tavorin::pdf
