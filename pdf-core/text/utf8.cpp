#include "text/utf8.h"

#include "text/code_points.h"

namespace tavorin::text {

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when it is not valid.
std::size_t valid_sequence_length(std::string_view bytes, std::size_t i) {
  const auto decoded = decode_utf8_at(bytes, i);
  return decoded ? decoded->length : 0;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = valid_sequence_length(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = valid_sequence_length(bytes, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace tavorin::text
