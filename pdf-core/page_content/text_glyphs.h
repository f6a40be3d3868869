// The glyphs each text show of a page's content draws: where the middle of
// each glyph's box lies on the page and how far it moves the pen, followed
// through the text state (matrices, spacing, scaling, rise) by the rules
// of the format, so that a cover can take single glyphs out of a show and
// leave the others where they were.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/matrix.h"
#include "page_content/content_fonts.h"
#include "page_content/content_lexer.h"

namespace tavorin::pdf {

struct ShownGlyph {
  std::size_t item = 0;    // the string it is in: the TJ array's element, 0 for the other shows
  std::size_t byte = 0;    // its code's first byte in that string's bytes
  std::size_t length = 1;  // its code's bytes
  // How far it moves the pen with the spacing applied to it, in the
  // thousandths of text space a TJ number counts in.
  double advance = 0;
  double middle_x = 0, middle_y = 0;  // the middle of its box, page space
};

struct TextShow {
  std::size_t op = 0;  // the show's operator token
  // Where its first glyph starts (the rise included), page space.
  double start_x = 0, start_y = 0;
  // False when its glyphs could not be followed (a font not read, no font
  // size); `glyphs` is then empty.
  bool known = false;
  std::vector<std::string> strings;  // the bytes of each string, by `item`
  std::vector<double> numbers;       // each TJ number by `item` (not a number for a string)
  std::vector<ShownGlyph> glyphs;
};

// The fonts of the page's resources by the names the content uses (escapes
// read); null for a font that cannot be followed.
using ContentFontLookup = std::function<const ContentFont*(std::string_view name)>;

// Every text show (Tj, TJ, ', ") of `content` read into `tokens`, in order;
// `start` is the matrix the content is drawn in (a form's own /Matrix).
std::vector<TextShow> text_shows(std::string_view content, const std::vector<ContentToken>& tokens,
                                 const ContentFontLookup& fonts, const Matrix& start = {});

}  // namespace tavorin::pdf
