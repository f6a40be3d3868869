/*
 * Moves, turns and scales page objects by handing matrices to the engine, reading the object's box
 * before each step to derive them. place_new_object first turns an object upright for a rotated
 * page, then translates it so its displayed lower-left lands at the asked point.
 * resize_page_object scales about the lower-left corner. The content is regenerated once, after
 * the last matrix, and only when a page is passed.
 */
#include "objects/placement.h"

#include <algorithm>
#include <cmath>

#include "engine/engine_matrix.h"
#include "objects/object_bounds.h"
#include "objects/object_errors.h"

namespace tavorin::pdf {

namespace {

// Below this an angle counts as no turn and a box side counts as flat.
constexpr float kEpsilon = 1.1920929e-7f;

// Engine refusals carry only the step's name, wrapped as an unknown engine failure.
CoreError engine_refusal(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

// A box the engine cannot report becomes a Pdfium error.
std::expected<PdfRect, CoreError> read_box(const PdfiumApi& api, FPDF_PAGEOBJECT object) {
  const auto box = page_object_bounds(api, object);
  if (!box) return std::unexpected(engine_refusal("reading an object's box"));
  return *box;
}

// If any matrix is refused the earlier ones stay applied and the page is not regenerated.
std::expected<void, CoreError> transform_each(const PdfiumApi& api, FPDF_PAGE regenerate,
                                              FPDF_PAGEOBJECT object,
                                              std::initializer_list<EngineMatrix> matrices) {
  // Each handed to the engine in turn, which concatenates it onto the object's matrix.
  for (const EngineMatrix& matrix : matrices) {
    // Null for the page so each matrix does not regenerate; regeneration happens once below.
    if (auto done = transform_page_object(api, nullptr, object, fs_matrix(matrix)); !done) return done;
  }
  if (regenerate) return regenerate_page_content(api, regenerate);
  return {};
}

}  // namespace

std::expected<void, CoreError> regenerate_page_content(const PdfiumApi& api, FPDF_PAGE page) {
  if (!api.FPDFPage_GenerateContent(page)) {
    return std::unexpected(engine_refusal("regenerating the page content"));
  }
  return {};
}

std::expected<void, CoreError> transform_page_object(const PdfiumApi& api, FPDF_PAGE regenerate,
                                                     FPDF_PAGEOBJECT object, const FS_MATRIX& matrix) {
  if (!api.FPDFPageObj_TransformF(object, &matrix)) {
    return std::unexpected(engine_refusal("transforming a page object"));
  }
  if (regenerate) return regenerate_page_content(api, regenerate);
  return {};
}

std::expected<void, CoreError> place_new_object(const PdfiumApi& api, FPDF_PAGE regenerate,
                                                const PageFrame& frame, FPDF_PAGEOBJECT object, float x,
                                                float y) {
  // Checked before any change, so a refused position leaves the object where it was.
  if (!std::isfinite(x) || !std::isfinite(y)) return std::unexpected(bad_position_error());
  const float angle = -static_cast<float>(frame.rotation_deg);
  if (std::fabs(angle) > kEpsilon) {
    const auto box = read_box(api, object);
    if (!box) return std::unexpected(box.error());
    const float cx = (box->left + box->right) * 0.5f;
    const float cy = (box->bottom + box->top) * 0.5f;
    // A counter-clockwise turn in PDF space, which the page's clockwise
    // display rotation undoes.
    const float theta = angle * -0.017453292f;
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    // Centre to the origin, turn, centre back: the box centre stays fixed.
    auto turned = transform_each(
        api, nullptr, object,
        {EngineMatrix::translation(-cx, -cy), EngineMatrix::turn(c, s), EngineMatrix::translation(cx, cy)});
    if (!turned) return turned;
  }

  // Read again because a turn changes the box: after 90 degrees a 50 x 20 box is 20 x 50.
  const auto box = read_box(api, object);
  if (!box) return std::unexpected(box.error());
  const float bw = box->width();
  const float bh = box->height();
  const float ox = frame.origin.x;
  const float oy = frame.origin.y;
  const float W = frame.width;
  const float H = frame.height;
  float tx = ox + x;
  float ty = oy + y;
  switch (frame.rotation_deg) {
    // With W 600, origin (0,0), a turned box 20 wide, 50 high and (x, y) = (100, 200): tx = 600 −
    // 200 − 20 = 380, ty = 100.
    case 90: tx = ox + W - y - bw, ty = oy + x; break;
    case 180: tx = ox + W - x - bw, ty = oy + H - y - bh; break;
    case 270: tx = ox + y, ty = oy + H - x - bh; break;
    default: break;
  }
  // The target minus the current lower-left, so the object lands wherever creation left it.
  return transform_each(
      api, regenerate, object,
      {EngineMatrix::translation(std::min(tx, tx + bw) - box->left, std::min(ty, ty + bh) - box->bottom)});
}

std::expected<void, CoreError> resize_page_object(const PdfiumApi& api, FPDF_PAGE regenerate,
                                                  FPDF_PAGEOBJECT object, float width, float height) {
  // A thin side ignores its wanted size, but never a non-number.
  if (!std::isfinite(width)) return std::unexpected(bad_size_error("width", width));
  if (!std::isfinite(height)) return std::unexpected(bad_size_error("height", height));
  const auto box = read_box(api, object);
  if (!box) return std::unexpected(box.error());
  const float bw = box->width();
  const float bh = box->height();
  // A flat side scales by 1, so its wanted size is ignored: a line of height 0 asked for 10 stays
  // 0.
  const float sx = std::fabs(bw) < kEpsilon ? 1.0f : width / bw;
  const float sy = std::fabs(bh) < kEpsilon ? 1.0f : height / bh;
  // Catches what the finiteness checks cannot: width -5 on a 100-wide box gives sx -0.05, refused
  // as "width = -5"; 0 gives sx 0.
  if (!(std::isfinite(sx) && sx > 0)) return std::unexpected(bad_size_error("width", width));
  if (!(std::isfinite(sy) && sy > 0)) return std::unexpected(bad_size_error("height", height));
  // Lower-left to the origin, scale, back: box (40, 60) 100 wide asked for 200 gives sx 2 and left
  // stays 40.
  return transform_each(api, regenerate, object,
                        {EngineMatrix::translation(-box->left, -box->bottom), EngineMatrix::scaling(sx, sy),
                         EngineMatrix::translation(box->left, box->bottom)});
}

}  // namespace tavorin::pdf
