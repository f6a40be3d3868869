/*
 * Packs bytes into a zlib stream with compress2, as a /FlateDecode stream holds them.
 */
#include "files/deflated.h"

namespace tavorin::pdf {

std::optional<std::string> deflated(std::span<const std::uint8_t> data, int level) {
  // compressBound is zlib's worst case for the input size, so one compress2 call fits; the string
  // is then cut down to the length actually written.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, data.data(), static_cast<uLong>(data.size()),
                level) != Z_OK) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

}  // namespace tavorin::pdf
