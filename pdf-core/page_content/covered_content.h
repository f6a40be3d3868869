// A page's content written again with what covers took away: the glyphs
// whose boxes lie under a cover leave their shows (each replaced by a move
// of the pen as long as its own, so every other glyph keeps its place),
// covered objects are no longer drawn, and the marked-content properties
// that carry the covered objects' text are dropped. Everything else keeps
// its bytes.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/pdf_rect.h"
#include "page_content/content_objects.h"
#include "page_content/text_glyphs.h"

namespace tavorin::pdf {

// An object of the page as the engine holds it: its type, its matrix and,
// for text, its font size.
struct EngineObject {
  int type = 0;
  Matrix matrix{1, 0, 0, 1, 0, 0};
  double font_size = 0;
};

// Whether `read` are the engine's objects one for one: the same count, and
// each of the same type with the same matrix (for text its a b c d, and
// the same font size).
bool objects_match(const std::vector<ContentObject>& read, const std::vector<EngineObject>& engine);

enum class CoveredFate { Kept, Blanked, Removed };

// For marked-content properties named in the page's resources (a BDC whose
// operand is a name), the dictionary to write in their place around a
// covered object: without the properties that carry text; nothing when the
// named properties carry none.
using NamedProperties = std::function<std::optional<std::string>(std::string_view name)>;

// How a content is drawn on the page and which of its forms are drawn by
// other names: `to_page` carries the points of the content's space (a
// form's, its /Matrix applied) to page space, where the covers lie;
// `renamed` gives, by object index, the new name of a form or picture
// drawn from a copy of its own.
struct ContentDrawing {
  Matrix to_page{1, 0, 0, 1, 0, 0};
  std::map<std::size_t, std::string> renamed;
};

// `content` (read into `tokens`, `objects` and `shows`; `objects` match
// `engine`) with each object's fate applied and the glyphs whose middles lie
// in one of `covers` (page space) taken out of their shows. A text object
// whose glyphs cannot be followed (its font unread, or its start not where
// the engine has it) is blanked whole when its fate says Blanked. Nothing
// when the pen after a text blanked whole cannot be kept where it was (the
// next text continues the pen in a space that changed, or across a
// different rise than the engine shows).
std::optional<std::string> covered_content(std::string_view content, const std::vector<ContentToken>& tokens,
                                           const std::vector<ContentObject>& objects,
                                           const std::vector<EngineObject>& engine,
                                           const std::vector<CoveredFate>& fates,
                                           const std::vector<TextShow>& shows = {},
                                           const std::vector<PdfRect>& covers = {},
                                           const NamedProperties& named = {},
                                           const ContentDrawing& drawing = {});

}  // namespace tavorin::pdf
