// UTF-8 checks and repairs shared by the PDF layer.
#pragma once

#include <string>
#include <string_view>

namespace tavorin::text {

bool is_valid_utf8(std::string_view bytes);

// The bytes as text, each invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tavorin::text
