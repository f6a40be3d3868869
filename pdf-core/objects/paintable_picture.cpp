#include "objects/paintable_picture.h"

#include <cstdint>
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

bool picture_paintable(const PdfiumApi& api, FPDF_PAGE page, FPDF_PAGEOBJECT image, FilePictures* file) {
  if (file) {
    const unsigned long size = api.FPDFImageObj_GetImageDataRaw(image, nullptr, 0);
    std::vector<std::uint8_t> raw(size);
    if (size > 0 && api.FPDFImageObj_GetImageDataRaw(image, raw.data(), size) == size) {
      if (const auto cuttable = file->cuttable(raw)) return *cuttable;
    }
  }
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
  // Components a pixel of the space has (DeviceN: up to 32 inks); none
  // for a Pattern space, a stencil mask or a space the engine cannot read.
  int fewest = 1, most = 1;
  switch (space) {
    case ec::kColorSpaceDeviceGray:
    case ec::kColorSpaceCalGray:
    case ec::kColorSpaceSeparation:
    case ec::kColorSpaceIndexed: break;
    case ec::kColorSpaceDeviceRgb:
    case ec::kColorSpaceCalRgb:
    case ec::kColorSpaceLab: fewest = most = 3; break;
    case ec::kColorSpaceDeviceCmyk: fewest = most = 4; break;
    case ec::kColorSpaceIccBased: most = 4; break;
    case ec::kColorSpaceDeviceN: most = 32; break;
    default: return false;
  }
  // The samples, filters and predictors undone, fill the rows of whole
  // bytes at 1, 2, 4, 8 or 16 bits a component.
  const std::uint64_t samples = api.FPDFImageObj_GetImageDataDecoded(image, nullptr, 0);
  for (std::uint64_t n = static_cast<std::uint64_t>(fewest); n <= static_cast<std::uint64_t>(most); ++n) {
    if (space == ec::kColorSpaceIccBased && n == 2) continue;
    for (const std::uint64_t bits : {1, 2, 4, 8, 16}) {
      if ((metadata.width * n * bits + 7) / 8 * metadata.height == samples) return true;
    }
  }
  return false;
}

}  // namespace tavorin::pdf
