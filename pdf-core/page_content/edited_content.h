// A page's content written again with some of its objects changed: a moved
// or resized object drawn under a transform of its own, a recoloured one
// drawn in its new colour, a text shown with new codes, a removed one no
// longer drawn. Only the operators of the changed objects are touched;
// every other byte stays, so whatever the page draws that no writer could
// write again (Type3 glyphs, inline pictures, shadings, odd operators)
// stays as it was.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_content/content_objects.h"
#include "page_content/covered_content.h"
#include "page_content/text_glyphs.h"

namespace tavorin::pdf {

// What happens to one object. Colours are 0..1 components.
struct ContentChange {
  // Applied in page space after the object's own matrices: a page point p
  // of the object goes to p x transform.
  std::optional<Matrix> transform;
  std::optional<std::array<double, 3>> fill;
  std::optional<std::array<double, 3>> stroke;
  std::optional<double> stroke_width;
  // A graphics state resource (by name) set before the colours: a
  // translucent paint's opacity.
  std::optional<std::string> state;
  // A text's new show string, as the bytes of its font's codes.
  std::optional<std::string> text_codes;
  bool removed = false;
};

// `content` (read into `tokens` and `objects`, which match `engine`, the
// engine's objects with their full matrices) with `changes` (by object
// index) applied. A changed text is drawn in a text object of its own at
// the place the engine shows it; where it was, a TJ of numbers moves the
// pen exactly as its glyphs did (from `shows`, the page's text shows; a
// show whose font is not read is made again invisibly instead), so the
// text after it stays in place. Nothing when a text matrix or
// transformation cannot be inverted, or edits overlap.
std::optional<std::string> edited_content(std::string_view content, const std::vector<ContentToken>& tokens,
                                          const std::vector<ContentObject>& objects,
                                          const std::vector<EngineObject>& engine,
                                          const std::map<std::size_t, ContentChange>& changes,
                                          const std::vector<TextShow>& shows = {});

// The content operators drawing the show string `codes` (bytes) with Tj.
std::string show_string_text(std::string_view codes);

}  // namespace tavorin::pdf
