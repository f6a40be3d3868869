#include "objects/paintable_picture.h"

#include <optional>
#include <string>
#include <vector>

namespace tavorin::pdf {

namespace {

namespace ec = engine_const;

// The picture's one filter ("" for none), or nothing for a chain of them.
std::optional<std::string> only_filter(const PdfiumApi& api, FPDF_PAGEOBJECT image) {
  const int count = api.FPDFImageObj_GetImageFilterCount(image);
  if (count == 0) return std::string();
  if (count != 1) return std::nullopt;
  const unsigned long length = api.FPDFImageObj_GetImageFilter(image, 0, nullptr, 0);
  if (length == 0 || length > 64) return std::nullopt;
  std::vector<char> name(length);
  if (api.FPDFImageObj_GetImageFilter(image, 0, name.data(), length) != length) return std::nullopt;
  return std::string(name.data());
}

}  // namespace

bool picture_paintable(const PdfiumApi& api, FPDF_PAGE page, FPDF_PAGEOBJECT image) {
  FPDF_IMAGEOBJ_METADATA metadata{};
  if (!api.FPDFImageObj_GetImageMetadata(image, page, &metadata) || metadata.width == 0 ||
      metadata.height == 0) {
    return false;
  }
  const auto filter = only_filter(api, image);
  if (!filter) return false;
  const int space = metadata.colorspace;
  if (*filter == "DCTDecode") {
    // Grey or colour JPEG. One in an ICC profile may hold CMYK, which the
    // engine reports as colour all the same: it is warned of.
    return space == ec::kColorSpaceDeviceGray || space == ec::kColorSpaceDeviceRgb;
  }
  if (!filter->empty() && *filter != "FlateDecode") return false;
  // 8 bits a component: the samples, filters undone, fill the pixels so.
  const double pixels = static_cast<double>(metadata.width) * metadata.height;
  const double samples = static_cast<double>(api.FPDFImageObj_GetImageDataDecoded(image, nullptr, 0));
  switch (space) {
    case ec::kColorSpaceDeviceGray: return samples == pixels;
    case ec::kColorSpaceDeviceRgb: return samples == pixels * 3;
    case ec::kColorSpaceDeviceCmyk: return samples == pixels * 4;
    case ec::kColorSpaceIccBased: return samples == pixels || samples == pixels * 3 || samples == pixels * 4;
    default: return false;
  }
}

}  // namespace tavorin::pdf
