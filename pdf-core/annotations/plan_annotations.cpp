#include "annotations/plan_annotations.h"

#include <fmt/format.h>

#include "annotations/annotation_appearance.h"
#include "annotations/annotation_strings.h"
#include "document/page_access.h"
#include "engine/handles.h"
#include "plan/plan_geometry.h"
#include "plan/plan_opacity.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

namespace ec = engine_const;

CoreError engine_step(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

int subtype_of(AnnotationKind kind) {
  switch (kind) {
    case AnnotationKind::Highlight: return ec::kAnnotHighlight;
    case AnnotationKind::Underline: return ec::kAnnotUnderline;
    case AnnotationKind::Strikeout: return ec::kAnnotStrikeout;
    case AnnotationKind::Squiggly: return ec::kAnnotSquiggly;
    case AnnotationKind::Note: return ec::kAnnotText;
    case AnnotationKind::Square: return ec::kAnnotSquare;
  }
  return ec::kAnnotSquare;
}

bool marks_text(AnnotationKind kind) {
  return kind == AnnotationKind::Highlight || kind == AnnotationKind::Underline ||
         kind == AnnotationKind::Strikeout || kind == AnnotationKind::Squiggly;
}

// The turn an annotation is drawn upright in: the page's as shown, but on a
// page turned a quarter either way, a line along text (underline, strike-out,
// wavy line) whose box is longer across the page's own space than up it runs
// down the screen along text set across that space, its foot at the page's
// own bottom: drawn upright in the page's own space, it lies along the text
// instead of across its end.
int drawing_turn(AnnotationKind kind, const PdfRect& rect, int rotation_deg) {
  const bool along_text = kind == AnnotationKind::Underline || kind == AnnotationKind::Strikeout ||
                          kind == AnnotationKind::Squiggly;
  return along_text && rotation_deg % 180 != 0 && rect.width() >= rect.height() ? 0 : rotation_deg;
}

std::expected<void, CoreError> create_annotation(const PdfiumLock& lock, LoadedDocument& document,
                                                 const Annotation& item) {
  const PdfiumApi& api = document.api();
  if (item.page > UINT32_MAX)
    return std::unexpected(CoreError::no_such_page(item.page, page_count(lock, document)));
  const auto page_index = static_cast<std::uint32_t>(item.page);
  PlanPageFrame frame;
  {
    auto page = open_page(lock, document, page_index);
    if (!page) return std::unexpected(page.error());
    frame = read_plan_page_frame(api, page->get());
  }
  const bool note = item.kind == AnnotationKind::Note;
  const PdfRect rect = place_plan_rect(frame, item.x, item.y, item.width, item.height,
                                       {.min_side = 1.0f, .guard_tiny_page = true, .fixed_20pt = note});

  auto page = open_page(lock, document, page_index);
  if (!page) return std::unexpected(page.error());
  AnnotationPtr annotation(api.FPDFPage_CreateAnnot(page->get(), subtype_of(item.kind)),
                           AnnotationCloser{&api});
  if (!annotation) return std::unexpected(engine_step("creating an annotation"));
  FPDF_ANNOTATION annot = annotation.get();
  if (!set_annotation_string(api, annot, "CreationDate", pdf_date_now())) {
    return std::unexpected(engine_step("dating the annotation"));
  }
  if (!api.FPDFPage_GenerateContent(page->get()))
    return std::unexpected(engine_step("regenerating the page"));
  if (note && !set_annotation_string(api, annot, "Contents", item.contents)) {
    return std::unexpected(engine_step("writing the note"));
  }
  const FS_RECTF pdf_rect{rect.left, rect.top, rect.right, rect.bottom};
  if (!api.FPDFAnnot_SetRect(annot, &pdf_rect) || !set_annotation_string(api, annot, "M", pdf_date_now())) {
    return std::unexpected(engine_step("placing the annotation"));
  }
  const std::uint8_t alpha = opacity_to_alpha(item.opacity);
  const RgbColor c = item.color;
  if (!api.FPDFAnnot_SetColor(annot, ec::kAnnotColor, c.red, c.green, c.blue, alpha)) {
    return std::unexpected(engine_step("colouring the annotation"));
  }
  if ((item.kind == AnnotationKind::Highlight || item.kind == AnnotationKind::Square) &&
      !api.FPDFAnnot_SetColor(annot, ec::kAnnotInteriorColor, c.red, c.green, c.blue, alpha)) {
    return std::unexpected(engine_step("colouring the annotation"));
  }
  if (!item.contents.empty() && !set_annotation_string(api, annot, "Contents", item.contents)) {
    return std::unexpected(engine_step("writing the annotation text"));
  }

  // Other readers draw a text markup only through its attachment points and
  // most annotations only through an appearance stream; the page prints them.
  // Both follow the text: the quadrilateral runs upper-left, upper-right,
  // lower-left, lower-right of it.
  const ShownFrame shown = shown_frame(rect, drawing_turn(item.kind, rect, frame.rotation_deg));
  if (marks_text(item.kind)) {
    const float w = shown.width;
    const float h = shown.height;
    const FS_QUADPOINTSF quad{shown.at_x(0, h), shown.at_y(0, h), shown.at_x(w, h), shown.at_y(w, h),
                              shown.at_x(0, 0), shown.at_y(0, 0), shown.at_x(w, 0), shown.at_y(w, 0)};
    if (!api.FPDFAnnot_AppendAttachmentPoints(annot, &quad)) {
      return std::unexpected(engine_step("marking the annotated text"));
    }
  }
  const std::u16string appearance =
      text::utf8_to_utf16(annotation_appearance(item.kind, shown, c, alpha < 255));
  if (!api.FPDFAnnot_SetAP(annot, ec::kAppearanceNormal,
                           reinterpret_cast<FPDF_WIDESTRING>(appearance.c_str()))) {
    return std::unexpected(engine_step("drawing the annotation"));
  }
  if (!api.FPDFAnnot_SetFlags(annot, api.FPDFAnnot_GetFlags(annot) | kAnnotationPrintFlag)) {
    return std::unexpected(engine_step("flagging the annotation"));
  }

  if (!api.FPDFPage_GenerateContent(page->get()))
    return std::unexpected(engine_step("regenerating the page"));
  return {};
}

}  // namespace

std::expected<void, CoreError> apply_annotations(const PdfiumLock& lock, LoadedDocument& document,
                                                 std::span<const Annotation> annotations) {
  for (const Annotation& annotation : annotations) {
    if (auto created = create_annotation(lock, document, annotation); !created) return created;
  }
  return {};
}

}  // namespace tavorin::pdf
