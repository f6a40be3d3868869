// Placing real, selectable text on a page of an open document in a font
// file the user chose, and setting an existing text line again in another
// font. Both are live edits: the open document changes at once, the font
// is embedded into it (once per file, cut down to the characters placed
// text uses: placed_fonts.h), and the new object's index is answered.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

// A whole font file (TrueType, OpenType or a collection) and the name shown
// for it in messages.
struct TextFont {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

using TextColor = std::array<std::uint8_t, 3>;

// The checks both commands make before anything changes, in this order:
// Unsupported "пустая надпись" for an empty text; Unsupported
// "файл шрифта «{name}» пуст" for an empty font file; the glyph check's
// error when the font has no readable character map; Unsupported
// "в шрифте «{name}» нет знаков: {characters}" listing every character of
// the text the font cannot show (white space aside), each once, in order.
std::expected<void, CoreError> check_text_and_font(const std::string& text, const TextFont& font);

// Adds `text` in `font` at `size_pt`, painted opaque `color`, to page
// `page_index`, with the lower-left corner of its box as displayed at (x, y)
// points from the displayed lower-left corner of the page's visible area (on
// a rotated page the text is turned to read upright). Answers the new
// object's index (the page's object count minus one).
// Fails, in this order: the checks of `check_text_and_font` with Unsupported
// "кегль должен быть больше нуля" for a size that is not a finite number
// above 0 between the text and font checks (nothing changed, not marked);
// then, with the document marked edited: NoSuchPage (index, page count) when
// the page cannot be loaded; Pdfium when the engine refuses the font, the
// object, its colour, its insertion or the content regeneration; the
// placement's error (the object stays inserted).
// Takes the PDFium lock itself; the caller holds the registry mutex.
std::expected<std::uint32_t, CoreError> add_text(OwnedDocument& document, std::uint32_t page_index,
                                                 const std::string& text, const TextFont& font, float size_pt,
                                                 float x, float y, TextColor color);

// Adds a text object that copies the font size, matrix and fill colour
// (alpha included) of text object `object_index` of page `page_index`, with
// `text` in `font`, placed 100000 points above the old one (hidden, as
// setHidden leaves an object); the old object is left as it is. Answers the
// new object's index.
// Fails: the checks of `check_text_and_font`; NoSuchPage when the page
// cannot be loaded; Unsupported "на странице нет объекта {index}";
// Unsupported "набрать заново можно только текстовый объект"; Pdfium when the
// old matrix cannot be read (all these leave the document unmarked); then,
// marked edited: Pdfium for an engine refusal, NoSuchPage when the page
// cannot be loaded again.
// Takes the PDFium lock itself; the caller holds the registry mutex.
std::expected<std::uint32_t, CoreError> retype_text(OwnedDocument& document, std::uint32_t page_index,
                                                    std::uint32_t object_index, const std::string& text,
                                                    const TextFont& font);

}  // namespace tavorin::pdf
