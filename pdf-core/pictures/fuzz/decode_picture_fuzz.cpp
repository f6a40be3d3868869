// libFuzzer entry for the picture decoder: any bytes in, a picture or a
// failure text out, never a crash, a hang or an allocation beyond the pixel
// budget. Checks that every picture it answers is consistent.
#include <cstdint>
#include <cstdlib>

#include "pictures/decode_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto picture = tavorin::pictures::decode_picture(std::span<const std::uint8_t>(data, size));
  if (picture) {
    if (picture->rgba.size() != std::size_t(picture->width) * picture->height * 4) std::abort();
  } else if (picture.error().empty()) {
    std::abort();
  }
  return 0;
}
