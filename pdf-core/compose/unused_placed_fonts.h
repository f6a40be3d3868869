// The cuts of placed fonts no text uses any more, kept out of the saved
// file. The engine writes every font it was given, used or not: a text typed
// again with new letters moves to a larger cut, a deleted one leaves its
// cut behind, and the file would keep them all, unreached, with the letters
// of text the user took away.
#pragma once

#include <cstdint>
#include <vector>

#include "document/owned_document.h"

namespace tavorin::pdf {

// Takes out of `bytes`, the engine's save of `document` (before anything is
// appended to it), the objects of each font text placing embedded (the font,
// its descendant, descriptor, program, character and width maps) that is
// not held (hold_placed_font), that no text object on the document's edited
// pages is set in (an object the noted edits take out counts as gone) and
// that no edited page's resources name in the file. Only fonts embedded
// since the document was opened are looked at, found among the objects the
// save numbers last. Time in proportion to the file's size and the edited
// pages' objects. Answers how many fonts were taken out. Call with the
// PDFium lock held.
std::size_t drop_unused_placed_fonts(const LoadedDocument& document, std::vector<std::uint8_t>& bytes);

}  // namespace tavorin::pdf
