/*
 * Embeds fonts for form answers in three passes. First, each answer is decoded to code points and
 * the fallback picks a font per character. Next, the characters are grouped by font, so each font
 * file is read and embedded once as a subset holding every character any answer needs from it.
 * Last, each answer is mapped to face indices, but only when all of its fonts were embedded. Faces
 * are numbered in ascending font-number order, the order the map iterates in.
 */
#include "forms/answer_fonts.h"

#include <algorithm>
#include <map>

#include "files/whole_file.h"
#include "fonts/placed_fonts.h"
#include "platform/platform_values.h"
#include "text/code_points.h"

namespace tavorin::pdf {

namespace {

// Font files larger than this are not embedded (the largest collections for
// Chinese, Japanese and Korean stay well below it).
constexpr std::uint64_t kLargestFontFile = 256ull << 20;

std::string base_name_of(const PdfiumApi& api, FPDF_FONT font) {
  // Asks for the length first, then fills a buffer of that size; trailing NULs are dropped, with
  // no UTF-8 check.
  const std::size_t length = api.FPDFFont_GetBaseFontName(font, nullptr, 0);
  std::string name(length, '\0');
  if (length > 0) api.FPDFFont_GetBaseFontName(font, name.data(), length);
  while (!name.empty() && name.back() == '\0') name.pop_back();
  return name;
}

}  // namespace

fonts::FontFallback installed_answer_fonts() {
  return fonts::FontFallback(platform::answer_font_candidates(), platform::system_font_dirs());
}

AnswerFonts embed_answer_fonts(const PdfiumLock&, LoadedDocument& document,
                               std::span<const DrawnAnswer> answers, fonts::FontFallback fallback) {
  AnswerFonts out{{}, {}, std::move(fallback)};
  std::map<std::uint16_t, std::u32string> characters;  // font -> the characters it shows
  std::map<std::uint16_t, std::uint16_t> face_of;      // font -> face
  std::vector<std::optional<std::pair<std::u32string, std::vector<std::uint16_t>>>> chosen;
  for (const DrawnAnswer& answer : answers) {
    std::u32string text = text::decode_utf8(answer.text);
    auto fonts = out.fallback.choose(text);
    if (!fonts) {
      // An empty entry keeps chosen aligned with answers by index.
      chosen.emplace_back();
      continue;
    }
    for (std::size_t i = 0; i < text.size(); ++i) characters[(*fonts)[i]] += text[i];
    chosen.emplace_back(std::pair{std::move(text), std::move(*fonts)});
  }

  const PdfiumApi& api = document.api();
  for (auto& [font, text] : characters) {
    // A font that cannot be read or embedded leaves its answers to the engine.
    auto file = read_regular_file(out.fallback.path(font), kLargestFontFile);
    if (!file) continue;
    auto embedded = placed_font_for(document, *file, text);
    if (!embedded) continue;
    hold_placed_font(document, *embedded);
    face_of[font] = static_cast<std::uint16_t>(out.faces.size());
    out.faces.push_back({base_name_of(api, *embedded), font});
  }

  for (auto& answer : chosen) {
    // All or nothing: one missing font sends the whole answer back to the engine's appearance, as
    // an empty entry that keeps out.answers aligned with answers.
    const bool embedded = answer && std::all_of(answer->second.begin(), answer->second.end(),
                                                [&](std::uint16_t font) { return face_of.contains(font); });
    if (!embedded) {
      out.answers.emplace_back();
      continue;
    }
    AnswerCharacters drawn{std::move(answer->first), {}};
    for (const std::uint16_t font : answer->second) drawn.face.push_back(face_of.at(font));
    out.answers.emplace_back(std::move(drawn));
  }
  return out;
}

}  // namespace tavorin::pdf
