// A content written again without the font settings no text uses: a text
// taken out of a page leaves its "Tf" behind, and the page would go on
// naming the font in its resources, and keep it in the file, for nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavorin::pdf {

// `content` without each "/Name size Tf" whose font no glyph is shown in
// before another font is set or the graphics state it was set in is
// restored (a TJ of numbers only, which moves the pen, shows none). What the
// content draws stays as it was. Nothing when its syntax cannot be followed.
std::optional<std::string> without_unused_font_settings(std::string_view content);

}  // namespace tavorin::pdf
