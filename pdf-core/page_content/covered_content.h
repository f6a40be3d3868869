// A page's content written again with what covers took away: covered text
// shows nothing (the pen still moves as far as the text moved it, so the
// text after it keeps its place), covered objects are no longer drawn, and
// the marked-content properties that carry the covered objects' text are
// dropped. Everything else keeps its bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_content/content_objects.h"

namespace tavorin::pdf {

// An object of the page as the engine holds it: its type, its matrix and,
// for text, its font size.
struct EngineObject {
  int type = 0;
  ContentMatrix matrix{1, 0, 0, 1, 0, 0};
  double font_size = 0;
};

// Whether `read` are the engine's objects one for one: the same count, and
// each of the same type with the same matrix (for text its a b c d, and
// the same font size).
bool objects_match(const std::vector<ContentObject>& read, const std::vector<EngineObject>& engine);

enum class CoveredFate { Kept, Blanked, Removed };

// `content` (read into `tokens` and `objects`, which match `engine`) with
// each object's fate applied. Nothing when the pen after a blanked text
// cannot be kept where it was (the next text continues the pen in a space
// that changed, or across a different rise than the engine shows).
std::optional<std::string> covered_content(std::string_view content, const std::vector<ContentToken>& tokens,
                                           const std::vector<ContentObject>& objects,
                                           const std::vector<EngineObject>& engine,
                                           const std::vector<CoveredFate>& fates);

}  // namespace tavorin::pdf
