// The objects put on a page since its content was last written
// (content_edit_log.h), carried into the saved file: the engine makes them
// again in a document of their own, on an empty page, and what it writes
// there (their operators, their fonts and pictures) is copied over under
// new numbers and resource names the page does not use. Drawn after the
// page's own content, from a fresh graphics state, they cannot be touched
// by what the page set before them. A text set in a font the document
// already embedded (text placing's cuts, which keep every glyph's number)
// names that font where the engine's save of the document holds it, so the
// file gets the font once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/saved_placed_fonts.h"
#include "document/content_edit_log.h"
#include "document/owned_document.h"
#include "page_content/content_lexer.h"

namespace tavorin::pdf {

struct AddedContent {
  std::string operators;  // in the page's default space
  // What the operators name, to be added to the page's resources: by
  // category (Font, XObject, ExtGState), name -> value ("N 0 R").
  std::map<std::string, std::map<std::string, std::string>> resources;
  std::map<std::uint32_t, std::string> objects;  // the objects copied over, by their new numbers
};

// Whether the page's resources already hold `name` in `category`.
using ResourceNameTaken = std::function<bool(std::string_view category, std::string_view name)>;

// For each object `edits` notes as added, the /BaseFont of the font its
// text is set in in the open document (empty: not a text, or not known).
using AddedFontNames = std::vector<std::string>;

// The objects `edits` notes as added, with the changes noted for them
// since (those removed left out), numbered from `next_number` on (which
// grows past them). The texts of a font that `fonts` names and `saved` (the
// file the content goes into) holds name that font there; other fonts, and
// pictures, are copied over. Nothing when the engine refuses to make one or
// what it writes cannot be read. Call with the PDFium lock held.
std::optional<AddedContent> added_content(const PdfiumLock& lock, const PdfiumApi& api,
                                          const PageContentEdits& edits, const AddedFontNames& fonts,
                                          SavedPlacedFonts& saved, std::uint32_t& next_number,
                                          const ResourceNameTaken& taken);

// `content` (read into `tokens`) kept apart from `added`: its graphics
// state saved before it and restored after it, every state it leaves saved
// restored too (and a restore it makes of a state it never saved given one
// to restore), so that the added operators begin in the page's default
// state.
std::string content_then_added(std::string_view content, const std::vector<ContentToken>& tokens,
                               std::string_view added);

}  // namespace tavorin::pdf
