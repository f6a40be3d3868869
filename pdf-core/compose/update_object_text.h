// The text of objects the saved file's update writes: streams (packed or
// not), hex strings, matrices and colours.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "compose/page_overlays.h"
#include "files/deflated.h"

namespace tavorin::pdf {

// A stream object with `entries` (each ending in a space) before its length.
std::string stream_object(std::string_view data, std::string_view entries = "");
std::string hex_string(std::string_view bytes);
std::string matrix_text(const EngineMatrix& m);
// The fill colour operator.
std::string colour(RgbColor c);

}  // namespace tavorin::pdf
