#include "render/own_appearances.h"

#include <optional>

#include "engine/handles.h"

namespace tavorin::pdf {

namespace {

namespace ec = engine_const;

constexpr int kFlattenForDisplay = 0;  // FLAT_NORMALDISPLAY
constexpr int kFlattenSucceeded = 1;   // FLATTEN_SUCCESS

// What the form layer would draw on a page.
struct PageAnnotations {
  std::uint64_t widgets = 0;
  bool popups = false;  // the form layer draws open pop-ups too
  // Every annotation drawn (all but links and pop-ups) has an appearance
  // stream of its own: the form layer or the annotation list makes one for
  // an annotation without when drawing, flattening does not.
  bool all_with_appearances = true;
};

std::optional<PageAnnotations> survey(const PdfiumApi& api, FPDF_PAGE page) {
  PageAnnotations found;
  const int count = api.FPDFPage_GetAnnotCount(page);
  for (int a = 0; a < count; ++a) {
    const AnnotationPtr annotation(api.FPDFPage_GetAnnot(page, a), AnnotationCloser{&api});
    if (!annotation) return std::nullopt;
    const int subtype = api.FPDFAnnot_GetSubtype(annotation.get());
    if (subtype == ec::kAnnotLink) continue;
    if (subtype == ec::kAnnotPopup) {
      found.popups = true;
      continue;
    }
    if (subtype == ec::kAnnotWidget) ++found.widgets;
    if (!api.FPDFAnnot_HasKey(annotation.get(), "AP")) found.all_with_appearances = false;
  }
  return found;
}

// The page alone, copied into a scratch document and flattened there: its
// annotations' appearance streams become page content, which the engine
// draws without any form.
bool draw_flattened_copy(const LoadedDocument& document, std::uint32_t index, FPDF_BITMAP bitmap,
                         const PagePlacement& at, int flags) {
  const PdfiumApi& api = document.api();
  const DocumentPtr scratch(api.FPDF_CreateNewDocument(), DocumentCloser{&api});
  if (!scratch) return false;
  const int wanted = static_cast<int>(index);
  if (!api.FPDF_ImportPagesByIndex(scratch.get(), document.handle(), &wanted, 1, 0)) return false;
  {
    const PagePtr copy(api.FPDF_LoadPage(scratch.get(), 0), PageCloser{&api});
    if (!copy || api.FPDFPage_Flatten(copy.get(), kFlattenForDisplay) != kFlattenSucceeded) return false;
  }
  // Flattening writes the page's dictionary; the page is drawn loaded anew.
  const PagePtr flat(api.FPDF_LoadPage(scratch.get(), 0), PageCloser{&api});
  if (!flat) return false;
  api.FPDF_RenderPageBitmap(bitmap, flat.get(), at.x, at.y, at.width, at.height, 0, flags);
  return true;
}

// Lets the engine make the appearances its form would make for the page's
// widgets that have none: listing a page's annotations for drawing gives
// each widget without one an appearance from its value and default
// appearance when the form asks readers to draw them (NeedAppearances), as
// the form layer would, and for that page's widgets alone. The listing is
// made by drawing the page into a single pixel. The appearances are kept
// on the widgets in memory, as drawing the page with the form layer keeps
// them; the file is not touched.
void make_missing_appearances(const PdfiumApi& api, FPDF_PAGE page, int flags) {
  const BitmapPtr pixel = adopt_bitmap(api, api.FPDFBitmap_CreateEx(1, 1, ec::kBitmapBGRA, nullptr, 0));
  if (!pixel) return;
  api.FPDF_RenderPageBitmap(pixel.get(), page, 0, 0, 1, 1, 0, flags);
}

}  // namespace

bool draw_without_form_layer(const LoadedDocument& document, std::uint32_t index, FPDF_PAGE page,
                             FPDF_BITMAP bitmap, const PagePlacement& at, int flags, DrawDeadline deadline,
                             bool* stopped) {
  if (!document.has_form() || document.form_built()) return false;
  const PdfiumApi& api = document.api();
  const auto found = survey(api, page);
  if (!found || found->popups) return false;
  if (found->widgets == 0) {
    const bool done = draw_page_by(api, bitmap, page, at, flags, deadline);
    if (stopped) *stopped = !done;
    return true;
  }
  // A page changed by live edits may hold changes its dictionary does not yet.
  if (document.page_edits(index) != 0) return false;
  const int pages = api.FPDF_GetPageCount(document.handle());
  if (pages <= 0 || found->widgets * static_cast<std::uint64_t>(pages) < kLargeFormWidgets) return false;
  if (!found->all_with_appearances) {
    make_missing_appearances(api, page, flags);
    const auto made = survey(api, page);
    if (!made || !made->all_with_appearances) return false;
  }
  return draw_flattened_copy(document, index, bitmap, at, flags);
}

}  // namespace tavorin::pdf
