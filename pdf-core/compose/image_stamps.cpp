#include "compose/image_stamps.h"

#include <cmath>
#include <limits>

#include "document/page_access.h"
#include "document/page_geometry.h"
#include "engine/engine_matrix.h"
#include "live_edits/image_object.h"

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

// The matrix that maps the picture's unit square onto the page, or the
// engine's page error.
std::expected<EngineMatrix, CoreError> stamp_matrix(const PdfiumLock& lock, const LoadedDocument& document,
                                                    const Stamp& stamp, std::uint32_t picture_width,
                                                    std::uint32_t picture_height) {
  const PdfiumApi& api = document.api();
  if (stamp.page > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(CoreError::no_such_page(stamp.page, page_count(lock, document)));
  }
  PageFrame frame;
  float shown_width = 0, shown_height = 0;
  {
    auto page = open_page_to_read(lock, document, static_cast<std::uint32_t>(stamp.page));
    if (!page) return std::unexpected(page.error());
    frame = page_geometry(api, page->get());
    shown_width = api.FPDF_GetPageWidthF(page->get());
    shown_height = api.FPDF_GetPageHeightF(page->get());
  }

  // Size in points from the shown page width and the picture's aspect.
  const float w = std::fmax(stamp.width * shown_width, 1.0f);
  const float h = (float(picture_height) / std::max(float(picture_width), 1.0f)) * w;
  EngineMatrix matrix{w, 0, 0, h, 0, 0};

  // Turned about the box centre; the page's own rotation is taken off so
  // the stamp shows turned by rotation_deg on the displayed page.
  const float turn = stamp.rotation_deg - float(frame.rotation_deg);
  if (std::fabs(turn) > std::numeric_limits<float>::epsilon()) {
    const float theta = turn * -0.017453292f;
    const float s = std::sin(theta), c = std::cos(theta);
    // Composed in the engine's precision, as it concatenates a transform onto an object's matrix.
    matrix = matrix.then(EngineMatrix::translation(w * -0.5f, h * -0.5f))
                 .then(EngineMatrix::turn(c, s))
                 .then(EngineMatrix::translation(w * 0.5f, h * 0.5f));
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
  return matrix.then(EngineMatrix::translation(centre_x - w * 0.5f, centre_y - h * 0.5f));
}

bool pixels_fill(const ExtractedSignature& signature) {
  const unsigned __int128 needed = static_cast<unsigned __int128>(signature.width) * 4 * signature.height;
  return needed <= signature.rgba.size();
}

CoreError damaged_signature() { return CoreError::malformed("повреждённое изображение подписи"); }

}  // namespace

std::expected<void, CoreError> add_image_stamp(const PdfiumLock& lock, LoadedDocument& document,
                                               const Stamp& stamp, const ExtractedSignature& signature) {
  const PdfiumApi& api = document.api();
  auto matrix = stamp_matrix(lock, document, stamp, signature.width, signature.height);
  if (!matrix) return std::unexpected(matrix.error());
  if (!pixels_fill(signature)) return std::unexpected(damaged_signature());
  pictures::DecodedPicture picture{signature.width, signature.height,
                                   pixels_at_opacity(signature.rgba, stamp.opacity)};
  auto image = image_object_from_pixels(lock, document, picture, 1, 1);
  if (!image) return std::unexpected(error_from_pdfium(image.error()));
  picture.rgba = {};
  const FS_MATRIX placed = fs_matrix(*matrix);
  if (!api.FPDFPageObj_SetMatrix(image->get(), &placed)) {
    return std::unexpected(error_from_pdfium(EngineFailure::unknown("placing the stamp")));
  }

  auto page = open_page(lock, document, static_cast<std::uint32_t>(stamp.page));
  if (!page) return std::unexpected(page.error());  // the loose object is destroyed with its handle
  api.FPDFPage_InsertObject(page->get(), image->release());
  // Written once for the insertion and once more before the page closes, as
  // every page the plan changes is.
  if (!api.FPDFPage_GenerateContent(page->get()) || !api.FPDFPage_GenerateContent(page->get())) {
    return std::unexpected(error_from_pdfium(EngineFailure::unknown("writing the stamped page")));
  }
  return {};
}

std::expected<void, CoreError> stamp_as_overlay(const PdfiumLock& lock, const LoadedDocument& document,
                                                const Stamp& stamp, const ExtractedSignature& signature,
                                                StampPictures& pictures, PageOverlays& overlays) {
  auto matrix = stamp_matrix(lock, document, stamp, signature.width, signature.height);
  if (!matrix) return std::unexpected(matrix.error());
  if (!pixels_fill(signature)) return std::unexpected(damaged_signature());
  // Refused as the engine refuses a bitmap the pixels do not fill exactly.
  if (signature.rgba.size() / 4 != std::size_t{signature.width} * signature.height) {
    return std::unexpected(error_from_pdfium(EngineFailure::unknown("image pixels do not fill the bitmap")));
  }
  const float opacity = std::isnan(stamp.opacity) ? 1.0f : std::min(1.0f, std::max(0.0f, stamp.opacity));
  auto& picture = pictures[{stamp.signature, opacity}];
  if (!picture) {
    picture = std::make_shared<const OverlayPicture>(
        OverlayPicture{signature.width, signature.height, pixels_at_opacity(signature.rgba, opacity)});
  }
  overlays.add(static_cast<std::uint32_t>(stamp.page), OverlayImage{picture, *matrix});
  return {};
}

}  // namespace tavorin::pdf
