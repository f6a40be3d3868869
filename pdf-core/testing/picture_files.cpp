/*
 * Makes test pictures and passes them through ImageMagick's convert. `make_pattern` fills an RGBA
 * buffer, and `write_with_imagemagick` hands that buffer to convert through a raw file next to the
 * output. `read_with_imagemagick` has convert decode a file back into raw RGBA, plus a text
 * description from which its size is read. `largest_difference` compares two such buffers sample
 * by sample. Temporary files are named after the given path and removed when the command succeeds.
 */
#include "testing/picture_files.h"

#include <cstdlib>
#include <stdexcept>

#include <fmt/format.h>

#include "testing/test_support.h"

namespace tavorin::testing {

namespace fs = std::filesystem;

pictures::DecodedPicture make_pattern(std::uint32_t width, std::uint32_t height, PatternAlpha alpha) {
  pictures::DecodedPicture picture{width, height, {}};
  picture.rgba.resize(std::size_t(width) * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = picture.rgba.data() + (std::size_t(y) * width + x) * 4;
      // Each channel takes one of six multiples of 51, giving at most 216 colours; pixel (7, 2)
      // gets red 51, green 102 and blue ((1 + 0) % 6) * 51 = 51.
      p[0] = static_cast<std::uint8_t>((x % 6) * 51);
      p[1] = static_cast<std::uint8_t>((y % 6) * 51);
      p[2] = static_cast<std::uint8_t>(((x / 6 + y / 6) % 6) * 51);
      switch (alpha) {
        case PatternAlpha::Opaque: p[3] = 255; break;
        // OnOff clears every pixel where x + 2y is divisible by 5, such as (1, 2) and (5, 0).
        case PatternAlpha::OnOff: p[3] = ((x + 2 * y) % 5 == 0) ? 0 : 255; break;
        case PatternAlpha::Graded: p[3] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256); break;
      }
      // Fully clear pixels get colour 0, so their colour never depends on the pattern.
      if (p[3] == 0) p[0] = p[1] = p[2] = 0;
    }
  }
  return picture;
}

void run_imagemagick(const std::string& arguments) {
  const std::string command = "convert " + arguments + " 2>&1";
  // Throws with the whole command text when system reports a non-zero result.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

void write_with_imagemagick(const pictures::DecodedPicture& picture, const std::string& options,
                            const fs::path& output, const std::string& format) {
  const fs::path raw = output.string() + ".rgba";
  write_file(raw, std::string_view(reinterpret_cast<const char*>(picture.rgba.data()), picture.rgba.size()));
  // Raw RGBA carries no dimensions, so -size and -depth 8 describe it; a given format becomes a
  // prefix such as "png32:".
  run_imagemagick(fmt::format("-size {}x{} -depth 8 rgba:'{}' {} '{}{}{}'", picture.width, picture.height,
                              raw.string(), options, format, format.empty() ? "" : ":", output.string()));
  fs::remove(raw);
}

pictures::DecodedPicture read_with_imagemagick(const fs::path& file, const std::string& options) {
  const fs::path raw = file.string() + ".decoded.rgba";
  const fs::path size = file.string() + ".size";
  // [0] selects the first frame, and -write info: writes the description file before convert
  // writes the raw RGBA.
  run_imagemagick(fmt::format("{} '{}[0]' -depth 8 -write info:'{}' rgba:'{}'", options, file.string(),
                              size.string(), raw.string()));
  // info: prints "name FORMAT WxH ..."
  std::string info = read_file(size);
  unsigned width = 0, height = 0;
  // The scan is tried at each space until a WxH token parses; if none does, width and height stay
  // 0.
  for (std::size_t at = 0; (at = info.find(' ', at)) != std::string::npos; ++at) {
    if (std::sscanf(info.c_str() + at, " %ux%u", &width, &height) == 2) break;
  }
  pictures::DecodedPicture picture{width, height, read_bytes(raw)};
  fs::remove(raw);
  fs::remove(size);
  return picture;
}

int largest_difference(const pictures::DecodedPicture& a, const pictures::DecodedPicture& b) {
  // Returns -1 when the sizes or buffer lengths differ.
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return -1;
  int largest = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    const bool both_clear = a.rgba[i + 3] == 0 && b.rgba[i + 3] == 0;
    // When both alphas are 0, c starts at 3 and only alpha is compared, so colours hidden in both
    // pictures do not count.
    for (std::size_t c = both_clear ? 3 : 0; c < 4; ++c) {
      largest = std::max(largest, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
    }
  }
  return largest;
}

}  // namespace tavorin::testing
