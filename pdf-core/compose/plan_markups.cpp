#include "compose/plan_markups.h"

#include <vector>

#include "compose/covered_annotations.h"
#include "compose/object_edits.h"
#include "plan/plan_geometry.h"
#include "plan/plan_opacity.h"
#include "document/page_access.h"
#include "engine/handles.h"
#include "objects/regeneration_guard.h"

namespace tavorin::pdf {

namespace {

using engine_const::kPageObjText;

CoreError engine_step(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

// Marked-content properties that carry text of their own: the text that
// stands for what the object shows, an alternate description, an expanded
// abbreviation. Readers extract them in place of the object's glyphs.
constexpr const char* kTextProperties[] = {"ActualText", "Alt", "E"};

// Takes those properties off the marked-content sequences around a covered
// object. A sequence shared with neighbouring objects loses them as well:
// its text spoke for the covered object too, and the neighbours still
// read by their own glyphs.
void drop_text_properties(const PdfiumApi& api, FPDF_PAGEOBJECT object) {
  const int marks = api.FPDFPageObj_CountMarks(object);
  for (int m = 0; m < marks; ++m) {
    FPDF_PAGEOBJECTMARK mark = api.FPDFPageObj_GetMark(object, static_cast<unsigned long>(m));
    if (!mark) continue;
    for (const char* key : kTextProperties) (void)api.FPDFPageObjMark_RemoveParam(object, mark, key);
  }
}

std::expected<std::uint32_t, CoreError> page_number(const Markup& markup) {
  if (markup.page > UINT32_MAX) return std::unexpected(error_from_pdfium(EngineFailure{6, "page index"}));
  return static_cast<std::uint32_t>(markup.page);
}

// Blanks the text objects the rectangle touches and removes the other
// objects lying wholly inside it (edges included), on the open `page`; the
// caller writes the page.
std::expected<void, CoreError> clear_under(const PdfiumLock& lock, const LoadedDocument& document,
                                           const PagePtr& page, std::uint32_t page_index,
                                           const PdfRect& rect) {
  const PdfiumApi& api = document.api();
  std::vector<FPDF_PAGEOBJECT> to_blank;
  std::vector<FPDF_PAGEOBJECT> covered;  // blanked or removed
  std::vector<std::uint32_t> to_remove;
  std::vector<std::uint32_t> touched;  // every object changed, by index
  for (int index = 0;; ++index) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page.get(), index);
    if (!object) break;
    const auto box = page_object_bounds(api, object);
    if (!box) continue;  // never covered
    if (api.FPDFPageObj_GetType(object) == kPageObjText) {
      if (overlaps_strictly(*box, rect)) {
        to_blank.push_back(object);
        covered.push_back(object);
        touched.push_back(static_cast<std::uint32_t>(index));
      }
    } else if (lies_within(*box, rect)) {
      to_remove.push_back(static_cast<std::uint32_t>(index));
      covered.push_back(object);
      touched.push_back(static_cast<std::uint32_t>(index));
    }
  }
  // Blanking and removing write the page anew; refuse rather than lose what
  // the engine cannot write back (inline pictures, "sh" shadings).
  if (auto safe = check_regeneration_keeps_objects(lock, document, page.get(), page_index, touched); !safe) {
    return safe;
  }
  for (FPDF_PAGEOBJECT object : covered) drop_text_properties(api, object);
  const char16_t blank[] = u" ";
  for (FPDF_PAGEOBJECT object : to_blank) {
    if (!api.FPDFText_SetText(object, reinterpret_cast<FPDF_WIDESTRING>(blank))) {
      return std::unexpected(engine_step("blanking covered text"));
    }
  }
  for (auto it = to_remove.rbegin(); it != to_remove.rend(); ++it) {
    auto removed = remove_page_object_at(api, page.get(), *it);
    if (!removed) return std::unexpected(error_from_pdfium_text(removed.error()));
  }
  return {};
}

std::expected<PdfRect, CoreError> placed_rect(const PdfiumLock& lock, const LoadedDocument& document,
                                              std::uint32_t page_index, const Markup& markup) {
  auto page = open_page_to_read(lock, document, page_index);
  if (!page) return std::unexpected(page.error());
  const PlanPageFrame frame = read_plan_page_frame(document.api(), page->get());
  return place_plan_rect(frame, markup.x, markup.y, markup.width, markup.height, {.min_side = 0.5f});
}

std::expected<void, CoreError> apply_markup(const PdfiumLock& lock, LoadedDocument& document,
                                            const Markup& markup, PageOverlays* overlays) {
  const PdfiumApi& api = document.api();
  auto page_index = page_number(markup);
  if (!page_index) return std::unexpected(page_index.error());
  auto placed = placed_rect(lock, document, *page_index, markup);
  if (!placed) return std::unexpected(placed.error());
  const PdfRect rect = *placed;

  const OverlayRectangle shape{rect, markup.color, opacity_to_alpha(markup.opacity)};
  if (overlays && markup.kind != MarkupKind::Cover) {
    overlays->add(*page_index, shape);
    return {};
  }

  auto page = open_page(lock, document, *page_index);
  if (!page) return std::unexpected(page.error());
  if (overlays) {
    // A cover: what lies under it leaves the page and the overlays, and it
    // joins them over the page.
    if (auto cleared = clear_under(lock, document, *page, *page_index, rect); !cleared) return cleared;
    if (!api.FPDFPage_GenerateContent(page->get()))
      return std::unexpected(engine_step("regenerating the page"));
    overlays->drop_rectangles_within(*page_index, rect);
    overlays->add(*page_index, shape);
    return remove_covered_annotations(lock, document, page->get(), rect);
  }
  // A cover clears what lies under it first; the page is then written once
  // with both changes (each writing walks the whole document).
  if (markup.kind == MarkupKind::Cover) {
    if (auto cleared = clear_under(lock, document, *page, *page_index, rect); !cleared) return cleared;
  }
  auto path = filled_rectangle(api, shape);
  if (!path) return std::unexpected(path.error());
  api.FPDFPage_InsertObject(page->get(), path->release());  // the page owns it now
  // Written once for the changes and once more before the page closes, as
  // every page the plan changes is.
  if (!api.FPDFPage_GenerateContent(page->get()) || !api.FPDFPage_GenerateContent(page->get())) {
    return std::unexpected(engine_step("regenerating the page"));
  }
  if (markup.kind == MarkupKind::Cover) return remove_covered_annotations(lock, document, page->get(), rect);
  return {};
}

}  // namespace

std::expected<void, CoreError> apply_markups(const PdfiumLock& lock, LoadedDocument& document,
                                             std::span<const Markup> markups) {
  return apply_markups(lock, document, markups, nullptr);
}

std::expected<void, CoreError> apply_markups(const PdfiumLock& lock, LoadedDocument& document,
                                             std::span<const Markup> markups, PageOverlays* overlays) {
  for (const Markup& markup : markups) {
    if (auto applied = apply_markup(lock, document, markup, overlays); !applied) return applied;
  }
  return {};
}

}  // namespace tavorin::pdf
