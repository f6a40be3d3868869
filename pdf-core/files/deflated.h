// Data packed for a /FlateDecode stream of a written file.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavorin::pdf {

// `data` packed at zlib's `level`, or nothing when zlib fails.
std::optional<std::string> deflated(std::span<const std::uint8_t> data, int level = Z_DEFAULT_COMPRESSION);

inline std::optional<std::string> deflated(std::string_view data, int level = Z_DEFAULT_COMPRESSION) {
  return deflated({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}, level);
}

}  // namespace tavorin::pdf
