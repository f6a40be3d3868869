#include "annotations/ink_drawings.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "annotations/annotation_appearance.h"
#include "annotations/annotation_strings.h"
#include "document/page_access.h"
#include "engine/handles.h"
#include "objects/object_errors.h"
#include "plan/plan_geometry.h"
#include "plan/plan_opacity.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

CoreError step_failed(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

struct PagePoint {
  float x = 0;
  float y = 0;
};

// A fraction of the displayed page to unrotated page points.
PagePoint to_page_space(const PlanPageFrame& frame, PlanPoint p) {
  const float gw = frame.width;
  const float gh = frame.height;
  const float ox = frame.origin.x;
  const float oy = frame.origin.y;
  switch (frame.rotation_deg) {
    case 90: return {(ox + gw) - p.y * gw, p.x * gh + oy};
    case 180: return {(ox + gw) - p.x * gw, (gh + oy) - p.y * gh};
    case 270: return {p.y * gw + ox, (gh + oy) - p.x * gh};
    default: return {p.x * gw + ox, p.y * gh + oy};
  }
}

// The drawing as the content of the annotation's normal appearance: each
// stroke an open polyline of its own, stroked and not filled, in the ink's
// colour and width (the engine's default caps and joins). A translucent ink
// paints through the graphics state "GS" that the engine gives an
// annotation with an opacity below 1. Written in one pass, so an ink of many
// strokes costs time in proportion to its points.
std::string ink_appearance(const std::vector<std::vector<PagePoint>>& strokes, RgbColor color,
                           std::uint8_t alpha, float width) {
  std::string out = alpha < 255 ? "/GS gs\n" : "";
  out += fmt::format("{:.4f} {:.4f} {:.4f} RG\n{:.4f} w\n", color.red / 255.0, color.green / 255.0,
                     color.blue / 255.0, width);
  for (const auto& points : strokes) {
    const char* op = "m";
    for (const PagePoint& p : points) {
      fmt::format_to(std::back_inserter(out), "{:.3f} {:.3f} {}\n", p.x, p.y, op);
      op = "l";
    }
    out += "S\n";
  }
  return out;
}

// The box around every point (not-a-number coordinates passed over), grown by `margin`.
FS_RECTF bounding_rect(const std::vector<std::vector<PagePoint>>& strokes, float margin) {
  float min_x = std::numeric_limits<float>::infinity(), min_y = min_x;
  float max_x = -min_x, max_y = -min_x;
  for (const auto& stroke : strokes) {
    for (const PagePoint& p : stroke) {
      if (!std::isnan(p.x)) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
      }
      if (!std::isnan(p.y)) {
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
      }
    }
  }
  return FS_RECTF{min_x - margin, max_y + margin, max_x + margin, min_y - margin};
}

std::expected<void, CoreError> add_one_ink(const PdfiumLock& lock, LoadedDocument& document, const Ink& ink) {
  const PdfiumApi& api = document.api();
  std::vector<const InkStroke*> kept;
  for (const InkStroke& stroke : ink.strokes) {
    if (stroke.size() >= 2) kept.push_back(&stroke);
  }
  if (kept.empty()) return {};

  if (ink.page > UINT32_MAX)
    return std::unexpected(CoreError::no_such_page(ink.page, page_count(lock, document)));
  // A width the engine would refuse for the path is refused in words of our own.
  if (!(ink.width >= 0) || !std::isfinite(ink.width)) return std::unexpected(bad_stroke_width_error());
  const auto index = static_cast<std::uint32_t>(ink.page);
  PlanPageFrame frame;
  {
    auto page = open_page(lock, document, index);
    if (!page) return std::unexpected(page.error());
    frame = read_plan_page_frame(api, page->get());
  }

  std::vector<std::vector<PagePoint>> strokes;
  strokes.reserve(kept.size());
  for (const InkStroke* stroke : kept) {
    auto& points = strokes.emplace_back();
    points.reserve(stroke->size());
    for (const PlanPoint& p : *stroke) points.push_back(to_page_space(frame, p));
  }

  const std::uint8_t alpha = opacity_to_alpha(ink.opacity);
  const FS_RECTF rect = bounding_rect(strokes, std::max(ink.width, 1.0f));

  auto page = open_page(lock, document, index);
  if (!page) return std::unexpected(page.error());
  AnnotationPtr annotation(api.FPDFPage_CreateAnnot(page->get(), engine_const::kAnnotInk),
                           AnnotationCloser{&api});
  if (!annotation) return std::unexpected(step_failed("creating an ink annotation"));
  if (!set_annotation_string(api, annotation.get(), "CreationDate", pdf_date_now())) {
    return std::unexpected(step_failed("setting the creation date"));
  }
  if (!api.FPDFPage_GenerateContent(page->get()))
    return std::unexpected(step_failed("regenerating the page"));
  // The rectangle and the colour come before the appearance: its box is
  // the rectangle, and the engine refuses a colour once an appearance exists.
  if (!api.FPDFAnnot_SetRect(annotation.get(), &rect))
    return std::unexpected(step_failed("setting the rectangle"));
  if (!set_annotation_string(api, annotation.get(), "M", pdf_date_now())) {
    return std::unexpected(step_failed("setting the modification date"));
  }
  if (!api.FPDFAnnot_SetColor(annotation.get(), engine_const::kAnnotColor, ink.color.red, ink.color.green,
                              ink.color.blue, alpha)) {
    return std::unexpected(step_failed("setting the annotation colour"));
  }
  // The drawing goes in as one appearance: appending the strokes as page
  // objects one by one makes the engine write the appearance anew after
  // each, which grows with the square of the stroke count.
  const std::u16string appearance = text::utf8_to_utf16(ink_appearance(strokes, ink.color, alpha, ink.width));
  if (!api.FPDFAnnot_SetAP(annotation.get(), engine_const::kAppearanceNormal,
                           reinterpret_cast<FPDF_WIDESTRING>(appearance.c_str()))) {
    return std::unexpected(step_failed("drawing the strokes"));
  }
  if (!api.FPDFPage_GenerateContent(page->get()))
    return std::unexpected(step_failed("regenerating the page"));
  // Printed with the page, as every other mark is.
  if (!api.FPDFAnnot_SetFlags(annotation.get(),
                              api.FPDFAnnot_GetFlags(annotation.get()) | kAnnotationPrintFlag)) {
    return std::unexpected(step_failed("flagging the annotation"));
  }
  // The ink list is what the format requires of an ink annotation; readers
  // that check it refuse the annotation without one. The appearance stays
  // the drawing.
  for (const auto& points : strokes) {
    std::vector<FS_POINTF> list;
    list.reserve(points.size());
    for (const PagePoint& p : points) list.push_back(FS_POINTF{p.x, p.y});
    if (api.FPDFAnnot_AddInkStroke(annotation.get(), list.data(), list.size()) < 0) {
      return std::unexpected(step_failed("recording a stroke in the ink list"));
    }
  }
  if (!api.FPDFPage_GenerateContent(page->get()))
    return std::unexpected(step_failed("regenerating the page"));
  return {};
}

}  // namespace

std::expected<void, CoreError> add_ink(const PdfiumLock& lock, LoadedDocument& document,
                                       std::span<const Ink> inks) {
  for (const Ink& ink : inks) {
    if (auto added = add_one_ink(lock, document, ink); !added) return added;
  }
  return {};
}

}  // namespace tavorin::pdf
