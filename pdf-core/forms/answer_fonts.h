// The fonts form answers are drawn in, embedded into the output document
// before it is saved: for each answer, the installed fonts that show its
// characters, each embedded once, cut down to the characters the answers
// use (the machinery placed text uses).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/owned_document.h"
#include "fonts/font_fallback.h"
#include "forms/answer_layout.h"
#include "forms/form_fills.h"

namespace tavorin::pdf {

struct AnswerFonts {
  // The embedded fonts: the base name the engine gives each, and the font
  // it was cut from (in `fallback`).
  struct Face {
    std::string base_name;
    std::uint16_t font = 0;
  };
  std::vector<Face> faces;
  // For each answer, its characters with the face (an index into `faces`)
  // each is set in; nothing for an answer no installed font shows, which
  // keeps the engine's appearance.
  std::vector<std::optional<AnswerCharacters>> answers;
  fonts::FontFallback fallback;
};

// Embeds into `document` the fonts that show `answers`, choosing among
// `fallback`'s fonts. An answer whose font cannot be read or embedded is
// left to the engine's appearance. Call with the PDFium lock held.
AnswerFonts embed_answer_fonts(const PdfiumLock& lock, LoadedDocument& document,
                               std::span<const DrawnAnswer> answers, fonts::FontFallback fallback);

// The installed fonts answers are chosen from (platform::answer_font_candidates,
// then every installed font).
fonts::FontFallback installed_answer_fonts();

}  // namespace tavorin::pdf
