/*
 * Places the callouts of an edit plan: each becomes a FreeText annotation plus, when it has a tip,
 * an Ink arrow. `add_callout` walks the list and shares one lazily loaded CalloutFont among the
 * items. `add_one_callout` reads the page frame, turns the plan's fractions of the displayed page
 * into points and builds the appearance. `add_box` then creates the annotation at the `box_rect`
 * position in unrotated page space. `add_arrow` computes three strokes and passes them to
 * `add_ink` as fractions again. Pages are opened in short scopes that end before the next step.
 */
#include "annotations/callouts.h"

#include <algorithm>
#include <cmath>

#include "annotations/annotation_appearance.h"
#include "annotations/annotation_strings.h"
#include "annotations/callout_appearance.h"
#include "annotations/ink_drawings.h"
#include "document/page_access.h"
#include "engine/handles.h"
#include "plan/plan_geometry.h"
#include "text/unicode.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

constexpr float kBarbLength = 9;
// The barbs lie 0.45 rad on either side of the shaft, pointing back from the tip.
constexpr float kBarbCos = 0.9004471f;   // cos 0.45
constexpr float kBarbSin = 0.43496552f;  // sin 0.45
constexpr float kArrowWidth = 1.5f;
// Arrows shorter than one point are skipped.
constexpr float kMinArrowLength = 1;

CoreError step_failed(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

struct Point {
  float x = 0;
  float y = 0;
};

// The larger of v and 1; a value that is not a number also gives 1.
float at_least_one(float v) { return v >= 1 ? v : 1; }

// The box in unrotated page space, with its smaller corner first.
FS_RECTF box_rect(const PlanPageFrame& frame, Point lower, Point upper) {
  const float pw = frame.shown_width;
  const float ph = frame.shown_height;
  // This equals the displayed width whenever the page is at least 1 pt wide. It is clamped at 0
  // for an inverted box.
  const float sw = std::max(pw * ((upper.x - lower.x) / std::max(pw, 1.0f)), 0.0f);
  const float sh = std::max(ph * ((upper.y - lower.y) / std::max(ph, 1.0f)), 0.0f);
  const float gw = frame.width;
  const float gh = frame.height;
  const float ox = frame.origin.x;
  const float oy = frame.origin.y;
  float x = 0, y = 0, w = sw, h = sh;
  switch (frame.rotation_deg) {
    // At 90°, displayed x runs up the unrotated page and displayed y runs leftward from its right
    // edge, so width and height swap. For example, on a 100 × 200 page turned 90°, a displayed
    // (20, 40) box of 60 × 20 gives x 100 − 40 − 20 = 40 and y 20, spanning 40..60 by 20..80.
    case 90:
      x = ((ox + gw) - lower.y) - sh;
      y = lower.x + oy;
      w = sh;
      h = sw;
      break;
    case 180:
      x = ((gw + ox) - lower.x) - sw;
      y = ((oy + gh) - lower.y) - sh;
      break;
    case 270:
      x = lower.y + ox;
      y = ((oy + gh) - lower.x) - sw;
      w = sh;
      h = sw;
      break;
    default:
      x = lower.x + ox;
      y = lower.y + oy;
      break;
  }
  // FS_RECTF is left, top, right, bottom. min/max keep the rectangle ordered even if w or h were
  // negative.
  return FS_RECTF{std::min(x, x + w), std::max(y, y + h), std::max(x, x + w), std::min(y, y + h)};
}

// The default appearance that FreeText requires, for readers that build
// their own appearance: 11 pt Helvetica in #111.
constexpr std::string_view kDefaultAppearance = "/Helv 11 Tf 0.067 g";

std::expected<void, CoreError> add_box(const PdfiumLock& lock, LoadedDocument& document, std::uint32_t index,
                                       const Callout& callout, const FS_RECTF& rect,
                                       const std::string& appearance) {
  const PdfiumApi& api = document.api();
  auto page = open_page(lock, document, index);
  if (!page) return std::unexpected(page.error());
  // The handle is owned by AnnotationPtr, so it is closed on every return path below.
  AnnotationPtr annotation(api.FPDFPage_CreateAnnot(page->get(), engine_const::kAnnotFreeText),
                           AnnotationCloser{&api});
  if (!annotation) return std::unexpected(step_failed("creating a free-text annotation"));
  if (!set_annotation_string(api, annotation.get(), "CreationDate", pdf_date_now())) {
    return std::unexpected(step_failed("setting the creation date"));
  }
  if (!api.FPDFPage_GenerateContent(page->get()))
    return std::unexpected(step_failed("regenerating the page"));
  if (!set_annotation_string(api, annotation.get(), "Contents", callout.contents)) {
    return std::unexpected(step_failed("setting the text"));
  }
  if (!api.FPDFAnnot_SetRect(annotation.get(), &rect))
    return std::unexpected(step_failed("setting the rectangle"));
  // Stamps the modification date explicitly, after the rectangle has changed the annotation.
  // Writing "M" itself does not trigger a second stamp.
  if (!set_annotation_string(api, annotation.get(), "M", pdf_date_now())) {
    return std::unexpected(step_failed("setting the modification date"));
  }
  // An alpha of 255 makes the colour opaque.
  if (!api.FPDFAnnot_SetColor(annotation.get(), engine_const::kAnnotColor, callout.color.red,
                              callout.color.green, callout.color.blue, 255)) {
    return std::unexpected(step_failed("setting the annotation colour"));
  }
  // Without an appearance of its own, other readers fill the box with the
  // colour and set the text in a font without Cyrillic; it comes after the
  // rectangle (its bounding box) and the colour (refused once it exists).
  if (!set_annotation_string(api, annotation.get(), "DA", kDefaultAppearance)) {
    return std::unexpected(step_failed("setting the default appearance"));
  }
  // The appearance operators are passed to the engine as UTF-16, the form SetAP takes.
  const std::u16string stream = text::utf8_to_utf16(appearance);
  if (!api.FPDFAnnot_SetAP(annotation.get(), engine_const::kAppearanceNormal,
                           reinterpret_cast<FPDF_WIDESTRING>(stream.c_str()))) {
    return std::unexpected(step_failed("setting the box's appearance"));
  }
  // Printed with the page, as every other mark is.
  if (!api.FPDFAnnot_SetFlags(annotation.get(),
                              api.FPDFAnnot_GetFlags(annotation.get()) | kAnnotationPrintFlag)) {
    return std::unexpected(step_failed("flagging the annotation"));
  }
  if (!api.FPDFPage_GenerateContent(page->get()))
    return std::unexpected(step_failed("regenerating the page"));
  return {};
}

// Three strokes from the box's nearest point to the tip and the two barbs,
// or nothing when the tip lies inside the box or within a point of it.
std::expected<void, CoreError> add_arrow(const PdfiumLock& lock, LoadedDocument& document,
                                         std::uint32_t index, const Callout& callout,
                                         const PlanPageFrame& frame, Point lower, Point upper) {
  // The tip is converted to displayed points. Clamping it into the box gives the box's nearest
  // point as the anchor. A tip inside the box becomes its own anchor, with length 0.
  const Point tip{callout.tip->x * frame.shown_width, callout.tip->y * frame.shown_height};
  const Point anchor{std::min(upper.x, std::max(lower.x, tip.x)),
                     std::min(upper.y, std::max(lower.y, tip.y))};
  const Point v{tip.x - anchor.x, tip.y - anchor.y};
  const float length = std::sqrt(v.y * v.y + v.x * v.x);
  // The negated comparison also rejects a NaN length. For example, a tip at (0.41, 0.5) on a 200 ×
  // 100 page is (82, 50); the anchor is (80, 50), so the length 2 gives an arrow.
  if (!(length >= kMinArrowLength)) return {};

  float shown_w = 0, shown_h = 0;
  {
    // Reads the displayed page size to turn the points back into the fractions that `add_ink`
    // takes. The page's scope ends before `add_ink` runs.
    auto page = open_page(lock, document, index);
    if (!page) return std::unexpected(page.error());
    shown_w = document.api().FPDF_GetPageWidthF(page->get());
    shown_h = document.api().FPDF_GetPageHeightF(page->get());
  }
  const Point u{v.x / length, v.y / length};
  // Each barb end is the tip minus 9 pt along the unit direction rotated by +0.45 rad (barb1) or
  // −0.45 rad (barb2).
  const Point barb1{tip.x + -kBarbLength * (kBarbCos * u.x - kBarbSin * u.y),
                    tip.y + -kBarbLength * (kBarbSin * u.x + kBarbCos * u.y)};
  const Point barb2{tip.x + -kBarbLength * (kBarbSin * u.y + kBarbCos * u.x),
                    tip.y + -kBarbLength * (kBarbCos * u.y - kBarbSin * u.x)};
  const auto fraction = [&](Point p) { return PlanPoint{p.x / shown_w, p.y / shown_h}; };
  // Every stroke ends at the tip. The first stroke is the shaft from the anchor, drawn fully
  // opaque in the callout's colour.
  const Ink arrow{.page = callout.page,
                  .strokes = {{fraction(anchor), fraction(tip)},
                              {fraction(barb1), fraction(tip)},
                              {fraction(barb2), fraction(tip)}},
                  .color = callout.color,
                  .width = kArrowWidth,
                  .opacity = 1.0f};
  return add_ink(lock, document, std::span<const Ink>(&arrow, 1));
}

// The font the boxes' text is drawn with, loaded on first need.
class CalloutFont {
 public:
  // The load is tried once. A failure is remembered, so later calls return null without retrying.
  const OutlineFont* get() {
    if (!tried_) {
      tried_ = true;
      if (auto loaded = OutlineFont::load_default()) font_.emplace(std::move(*loaded));
    }
    return font_ ? &*font_ : nullptr;
  }

 private:
  bool tried_ = false;
  std::optional<OutlineFont> font_;
};

std::expected<void, CoreError> add_one_callout(const PdfiumLock& lock, LoadedDocument& document,
                                               const Callout& callout, CalloutFont& font) {
  // A callout without a tip and with blank text draws nothing. Blank text with a tip still gets
  // its box.
  if (!callout.tip && text::is_blank(callout.contents)) return {};
  // Indexes that do not fit the engine's 32-bit page index are reported as a missing page, with
  // the document's page count.
  if (callout.page > UINT32_MAX)
    return std::unexpected(CoreError::no_such_page(callout.page, page_count(lock, document)));
  const auto index = static_cast<std::uint32_t>(callout.page);
  PlanPageFrame frame;
  {
    auto page = open_page(lock, document, index);
    if (!page) return std::unexpected(page.error());
    frame = read_plan_page_frame(document.api(), page->get());
  }
  // Each side is at least 1 pt, so a zero or NaN size still gives a 1 pt box.
  const float bw = at_least_one(callout.width * frame.shown_width);
  const float bh = at_least_one(callout.height * frame.shown_height);
  const Point lower{callout.x * frame.shown_width, callout.y * frame.shown_height};
  const Point upper{lower.x + bw, lower.y + bh};

  const ShownBox shown{lower.x, lower.y, upper.x - lower.x, upper.y - lower.y};
  // Blank text gets no font, so no text is drawn and the font is not loaded for it.
  const std::string appearance = callout_appearance(text::is_blank(callout.contents) ? nullptr : font.get(),
                                                    callout.contents, shown, callout.color, frame);
  // The box is added first. If it fails, the call returns without adding an arrow.
  if (auto box = add_box(lock, document, index, callout, box_rect(frame, lower, upper), appearance); !box) {
    return box;
  }
  if (!callout.tip) return {};
  return add_arrow(lock, document, index, callout, frame, lower, upper);
}

}  // namespace

std::expected<void, CoreError> add_callout(const PdfiumLock& lock, LoadedDocument& document,
                                           std::span<const Callout> callouts) {
  // One CalloutFont serves the whole list, so the font is loaded at most once per call.
  CalloutFont font;
  for (const Callout& callout : callouts) {
    // Callouts placed before a failing item stay on their pages.
    if (auto added = add_one_callout(lock, document, callout, font); !added) return added;
  }
  return {};
}

}  // namespace tavorin::pdf
