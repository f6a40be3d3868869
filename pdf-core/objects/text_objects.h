// Reading text objects: their text, built for a whole page in one pass over
// its text page, their font's base name and their font size.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/pdfium_engine.h"

namespace tavorin::pdf {

// The text of every text object of a page, read in one pass over the page's
// text layout. An object's text is the one FPDFTextObj_GetText gives (its
// characters in layout order, a space where the layout puts one between two
// of its runs, a line break where it changes line), which that call would
// recompute from the whole page for each object.
class PageTextIndex {
 public:
  // Indexes `text_page` (null gives an index without text). Call with the
  // PDFium lock held; the text page must outlive the index.
  PageTextIndex(const PdfiumApi& api, FPDF_TEXTPAGE text_page);

  // The object's text as UTF-8, trailing NULs removed; empty when the layout
  // holds none of it or it is not valid UTF-16. Control characters are
  // replaced as `normalize_control_chars` says.
  std::string text_of(FPDF_PAGEOBJECT object) const;

  // The text-page indices of the object's characters, ascending.
  const std::vector<int>& char_indices_of(FPDF_PAGEOBJECT object) const;

 private:
  struct ObjectText {
    std::u16string units;
    std::vector<int> char_indices;
    // Layout state carried between the object's characters.
    int last_index = -1;
    float line_y = 0;
  };

  const PdfiumApi* api_;
  FPDF_TEXTPAGE text_page_;
  std::unordered_map<FPDF_PAGEOBJECT, ObjectText> objects_;
};

// The text object's text as the engine reads it (FPDFTextObj_GetText over
// the page's text layout), as UTF-8; nothing when the page's text cannot be
// loaded or is not UTF-16. Call with the PDFium lock held.
std::optional<std::string> text_object_text(const PdfiumApi& api, FPDF_PAGE page, FPDF_PAGEOBJECT object);

// The font size of a text object as shown: its text-state size scaled by the
// object's matrix across the baseline, so turned text keeps its size (the
// size times the matrix's d for upright text). 0 when either cannot be read.
// Call with the PDFium lock held.
float text_object_font_size(const PdfiumApi& api, FPDF_PAGEOBJECT object);

}  // namespace tavorin::pdf
