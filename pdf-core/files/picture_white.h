// The samples that draw white in a picture, so that a cover can paint out
// what it hides of the picture in the picture's own samples: full
// components in grey and colour spaces, none in CMYK and of a separation's
// or DeviceN's inks, L* 100 and a* b* 0 in Lab, and for a palette the index
// of the entry nearest white; a /Decode array maps them to the samples
// that stand for them (so an inverted one paints the low values).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

struct PictureWhite {
  int components = 0;
  // In the colour space's own units, one a component (a palette: the index).
  std::vector<double> value;
  // The values a component's samples run over when no /Decode is given.
  std::vector<std::pair<double, double>> range;
};

// The white of the colour space `space` of a picture of `bits` bits a
// component: a name (the device spaces, their inline abbreviations, or a
// name of `named_spaces`, the ColorSpace dictionary of the resources, null
// for none), an array, or a reference to one. Strings in the values are
// read from `inline_content` when given (a colour space written out in an
// inline picture), from `file` otherwise. Nothing for a Pattern space, an
// unknown name or a space that cannot be read.
std::optional<PictureWhite> picture_white(const SavedPdf& file, const PdfValue& space, int bits,
                                          const PdfValue* named_spaces,
                                          std::optional<std::string_view> inline_content = std::nullopt);

// The samples, each of `bits` bits, that give `values` (one a component)
// through `decode` (the picture's /Decode array; null or not a 2n-number
// array: the colour's own `range`), rounded and kept within the samples.
std::vector<std::uint16_t> samples_for(const std::vector<double>& values,
                                       const std::vector<std::pair<double, double>>& range, int bits,
                                       const PdfValue* decode);

}  // namespace tavorin::pdf
