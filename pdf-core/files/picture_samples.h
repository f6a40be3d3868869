// The samples of a picture as a cover cuts them, read from its own
// dictionary: the save paints the covered pixels with them, and the check
// before saving asks the same question, so that it warns of exactly the
// pictures the save leaves whole.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

// What covered pixels become: white (a stencil mask: not painted), or
// wholly transparent (a soft mask).
enum class CoveredLook { White, Clear };

struct PictureSamples {
  int bits = 0;  // 1, 2, 4, 8 or 16 a component
  std::size_t width = 0;
  std::size_t height = 0;
  // The samples of one covered pixel, one a component.
  std::vector<std::uint16_t> paint;
  // Rows padded to whole bytes, at least `row_bytes() * height` of them.
  std::string samples;

  std::size_t row_bytes() const { return (width * paint.size() * static_cast<std::size_t>(bits) + 7) / 8; }
};

// The samples of the picture with the dictionary `dictionary` (keys and
// names written in full) stored as `data`, laid out as the dictionary says
// (/Width, /Height, /BitsPerComponent, /ColorSpace, or /ImageMask), with
// the samples a covered pixel takes: white in the picture's colour space
// (see picture_white; `named_spaces` and `inline_content` as there) through
// its /Decode array, for a stencil mask the value that leaves the page
// unchanged (1 with /Decode [0 1], 0 with [1 0]), or for `Clear` the value
// of no opacity. Nothing when the save cannot cut it: a filter other than
// FlateDecode (with or without a PNG or TIFF predictor) or DCTDecode of
// 8-bit grey or RGB, a depth other than 1, 2, 4, 8 or 16 (a stencil mask:
// 1), a colour space that is not read, or data whose decoded samples do not
// fill the rows the dictionary gives.
std::optional<PictureSamples> picture_samples(const SavedPdf& file, const PdfValue& dictionary,
                                              std::span<const std::uint8_t> data, CoveredLook look,
                                              const PdfValue* named_spaces = nullptr,
                                              std::optional<std::string_view> inline_content = std::nullopt);

// The layout picture_samples reads (bits, size, covered paint) from the
// dictionary alone, `samples` left empty; nothing as there.
std::optional<PictureSamples> picture_layout(const SavedPdf& file, const PdfValue& dictionary,
                                             CoveredLook look, const PdfValue* named_spaces = nullptr,
                                             std::optional<std::string_view> inline_content = std::nullopt);

// Hands the rows of the picture stored as `data` to `take` in order, each
// `layout.row_bytes()` long (`take` may change a row: it is not read
// again), as picture_samples would read them. Data deflated without a
// predictor, or not filtered, is read a band of rows at a time, so memory
// stays bounded however large the picture. False when the data does not
// fill the rows or cannot be read (rows handed out before stay handed).
bool each_picture_row(const SavedPdf& file, const PdfValue& dictionary, std::span<const std::uint8_t> data,
                      const PictureSamples& layout, const std::function<void(std::uint8_t* row)>& take);

// Whether `dictionary` is a stencil mask's (/ImageMask true).
bool is_stencil_mask(const PdfValue& dictionary);

}  // namespace tavorin::pdf
