#include "compose/image_stamps.h"

#include <cmath>
#include <limits>

#include "live_edits/image_object.h"
#include "document/page_access.h"
#include "document/page_geometry.h"

namespace tavorin::pdf {

namespace {

// The signature's pixels with the stamp's opacity folded into their alpha.
std::vector<std::uint8_t> pixels_at_opacity(const std::vector<std::uint8_t>& rgba, float opacity) {
  std::vector<std::uint8_t> copy = rgba;
  const float o = std::isnan(opacity) ? 1.0f : std::min(1.0f, std::max(0.0f, opacity));
  if (o < 1.0f && copy.size() >= 4) {
    for (std::size_t i = 3; i < copy.size(); i += 4) {
      const float scaled = std::round(float(copy[i]) * o);
      copy[i] = static_cast<std::uint8_t>(std::min(255.0f, std::max(0.0f, scaled)));
    }
  }
  return copy;
}

// Applies one matrix on top of the object's current one.
void transform(const PdfiumApi& api, FPDF_PAGEOBJECT object, float a, float b, float c, float d, float e,
               float f) {
  api.FPDFPageObj_Transform(object, a, b, c, d, e, f);
}

}  // namespace

std::expected<void, CoreError> add_image_stamp(const PdfiumLock& lock, LoadedDocument& document,
                                               const Stamp& stamp, const ExtractedSignature& signature) {
  const PdfiumApi& api = document.api();
  if (stamp.page > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(error_from_pdfium(EngineFailure{6, "page index"}));
  }
  const auto page_index = static_cast<std::uint32_t>(stamp.page);
  PageFrame frame;
  float shown_width = 0, shown_height = 0;
  {
    auto page = open_page(lock, document, page_index);
    if (!page) return std::unexpected(page.error());
    frame = page_geometry(api, page->get());
    shown_width = api.FPDF_GetPageWidthF(page->get());
    shown_height = api.FPDF_GetPageHeightF(page->get());
  }

  pictures::DecodedPicture picture{signature.width, signature.height,
                                   pixels_at_opacity(signature.rgba, stamp.opacity)};
  const unsigned __int128 needed = static_cast<unsigned __int128>(picture.width) * 4 * picture.height;
  if (needed > picture.rgba.size()) {
    return std::unexpected(CoreError::malformed("повреждённое изображение подписи"));
  }

  // Size in points from the shown page width and the picture's aspect.
  const float w = std::fmax(stamp.width * shown_width, 1.0f);
  const float h = (float(picture.height) / std::max(float(picture.width), 1.0f)) * w;
  auto image = image_object_from_pixels(lock, document, picture, w, h);
  if (!image) return std::unexpected(error_from_pdfium(image.error()));
  picture.rgba = {};
  FPDF_PAGEOBJECT object = image->get();

  // Turned about the box centre; the page's own rotation is taken off so
  // the stamp shows turned by rotation_deg on the displayed page.
  const float turn = stamp.rotation_deg - float(frame.rotation_deg);
  if (std::fabs(turn) > std::numeric_limits<float>::epsilon()) {
    const float theta = turn * -0.017453292f;
    const float s = std::sin(theta), c = std::cos(theta);
    transform(api, object, 1, 0, 0, 1, w * -0.5f, h * -0.5f);
    transform(api, object, c, s, -s, c, 0, 0);
    transform(api, object, 1, 0, 0, 1, w * 0.5f, h * 0.5f);
  }

  // The box centre on the shown page, then in unrotated page space.
  const float cx = (stamp.x + (w * 0.5f) / std::max(shown_width, 1.0f)) * shown_width;
  const float cy = (stamp.y + (h * 0.5f) / std::max(shown_height, 1.0f)) * shown_height;
  const float ox = frame.origin.x, oy = frame.origin.y, gw = frame.width, gh = frame.height;
  float centre_x = cx + ox, centre_y = cy + oy;
  switch (frame.rotation_deg) {
    case 90: centre_x = (ox + gw) - cy, centre_y = cx + oy; break;
    case 180: centre_x = (ox + gw) - cx, centre_y = (oy + gh) - cy; break;
    case 270: centre_x = cy + ox, centre_y = (gh + oy) - cx; break;
    default: break;
  }
  transform(api, object, 1, 0, 0, 1, centre_x - w * 0.5f, centre_y - h * 0.5f);

  auto page = open_page(lock, document, page_index);
  if (!page) return std::unexpected(page.error());  // the loose object is destroyed with its handle
  api.FPDFPage_InsertObject(page->get(), image->release());
  // Written once for the insertion and once more before the page closes, as
  // every page the plan changes is.
  if (!api.FPDFPage_GenerateContent(page->get()) || !api.FPDFPage_GenerateContent(page->get())) {
    return std::unexpected(error_from_pdfium(EngineFailure::unknown("writing the stamped page")));
  }
  return {};
}

}  // namespace tavorin::pdf
