/*
 * Checks that decoded_stream_data undoes PNG predictors by building predicted data here.
 * png_predicted encodes raw rows the way the decoder reads them, and testing::flate_compressed
 * deflates the result. For each mix of colours, bits and columns, the decoded output must equal
 * the raw rows.
 */
#include "files/saved_pdf_streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include <fmt/format.h>

#include "files/pdf_syntax.h"
#include "testing/packed_pdf.h"

namespace tavorin::pdf {
namespace {

// `raw` in rows of `row` bytes, each row after a tag byte that cycles
// through the five PNG predictors, predicted from `pixel` bytes to the left.
std::string png_predicted(const std::string& raw, std::size_t row, std::size_t pixel) {
  std::string out;
  for (std::size_t at = 0, r = 0; at < raw.size(); at += row, ++r) {
    // Tags cycle by row, so six rows try all five predictors and then tag 0 again.
    const auto tag = static_cast<int>(r % 5);
    out += static_cast<char>(tag);
    // npos stands for the row above the first one, read as zeros just as the decoder does.
    const auto byte = [&](std::size_t from, std::size_t i) -> int {
      return from == std::string::npos ? 0 : static_cast<std::uint8_t>(raw[from + i]);
    };
    const std::size_t above = at >= row ? at - row : std::string::npos;
    for (std::size_t i = 0; i < row; ++i) {
      // Guesses use the raw bytes, which are what the decoder holds when it reaches each byte, so
      // encoding mirrors decoding.
      const int left = i >= pixel ? byte(at, i - pixel) : 0;
      const int up = byte(above, i);
      const int up_left = i >= pixel ? byte(above, i - pixel) : 0;
      int guess = 0;
      if (tag == 1) guess = left;
      if (tag == 2) guess = up;
      if (tag == 3) guess = (left + up) / 2;
      if (tag == 4) {
        const int p = left + up - up_left;
        const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - up_left);
        guess = pa <= pb && pa <= pc ? left : pb <= pc ? up : up_left;
      }
      // The char cast wraps the difference to a byte, matching the decoder's addition modulo 256.
      out += static_cast<char>(static_cast<std::uint8_t>(raw[at + i]) - guess);
    }
  }
  return out;
}

TEST(DecodedStreamData, UndoesPngPredictorsWithAPixelOfWholeBytesRoundedUp) {
  // A pixel of 12 or 20 bits is predicted from 2 or 3 bytes to the left, as the engine reads it.
  const struct {
    int colors, bits, columns;
    std::size_t pixel;
  } cases[] = {{1, 8, 7, 1}, {3, 8, 3, 3}, {1, 16, 4, 2}, {3, 4, 4, 2}, {5, 4, 3, 3}, {1, 1, 12, 1}};
  for (const auto& c : cases) {
    // This uses the decoder's row length: 1 colour at 1 bit over 12 columns is 12 bits, which is 2
    // bytes.
    const std::size_t row = (static_cast<std::size_t>(c.colors * c.bits * c.columns) + 7) / 8;
    std::string raw;
    // The i / row term adds a step per row, so the up and Paeth guesses differ from row to row.
    for (std::size_t i = 0; i < row * 6; ++i) raw += static_cast<char>((i * 37 + i / row * 11) & 0xFF);
    const std::string data = testing::flate_compressed(png_predicted(raw, row, c.pixel));
    const std::string dictionary = fmt::format(
        "<< /Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors {} /BitsPerComponent {} /Columns {} "
        ">> >>",
        c.colors, c.bits, c.columns);
    const auto parsed =
        PdfSyntaxReader(
            std::span(reinterpret_cast<const std::uint8_t*>(dictionary.data()), dictionary.size()), 0)
            .value();
    ASSERT_TRUE(parsed) << dictionary;
    const auto decoded = decoded_stream_data(
        std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), *parsed, 1 << 20);
    EXPECT_EQ(decoded, raw) << dictionary;
  }
}

}  // namespace
}  // namespace tavorin::pdf
