#include "compose/plan_markups.h"

#include <algorithm>
#include <map>
#include <vector>

#include "compose/covered_annotations.h"
#include "compose/object_edits.h"
#include "document/page_access.h"
#include "engine/handles.h"
#include "objects/regeneration_guard.h"
#include "plan/plan_geometry.h"
#include "plan/plan_opacity.h"

namespace tavorin::pdf {

namespace {

using engine_const::kPageObjForm;
using engine_const::kPageObjImage;
using engine_const::kPageObjText;

CoreError engine_step(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

std::expected<std::uint32_t, CoreError> page_number(const PdfiumLock& lock, const LoadedDocument& document,
                                                    const Markup& markup) {
  if (markup.page > UINT32_MAX)
    return std::unexpected(CoreError::no_such_page(markup.page, page_count(lock, document)));
  return static_cast<std::uint32_t>(markup.page);
}

// Blanks the text objects the rectangle touches and removes the other
// objects lying wholly inside it (edges included), on the open `page`. With
// `rewrites` taking the page, the page is left as it is and the cover is
// recorded for the saved file, which takes out only the glyphs under it;
// otherwise the page is changed here and the caller writes it.
std::expected<void, CoreError> clear_under(const PdfiumLock& lock, const LoadedDocument& document,
                                           const PagePtr& page, std::uint32_t page_index, const PdfRect& rect,
                                           CoverRewrites* rewrites) {
  const PdfiumApi& api = document.api();
  std::vector<FPDF_PAGEOBJECT> to_blank;
  std::vector<FPDF_PAGEOBJECT> covered;  // blanked or removed
  std::vector<std::uint32_t> to_remove;
  std::vector<std::uint32_t> touched;  // every object changed, by index
  std::vector<std::uint32_t> within;   // every object lying wholly under the cover
  std::vector<std::pair<std::uint32_t, FPDF_PAGEOBJECT>> straddling_forms;
  std::vector<std::uint32_t> straddling_pictures;
  for (int index = 0;; ++index) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page.get(), index);
    if (!object) break;
    const auto box = page_object_bounds(api, object);
    if (!box) continue;  // never covered
    if (lies_within(*box, rect)) within.push_back(static_cast<std::uint32_t>(index));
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
    } else if (api.FPDFPageObj_GetType(object) == kPageObjForm && overlaps_strictly(*box, rect)) {
      straddling_forms.emplace_back(static_cast<std::uint32_t>(index), object);
    } else if (api.FPDFPageObj_GetType(object) == kPageObjImage && overlaps_strictly(*box, rect)) {
      straddling_pictures.push_back(static_cast<std::uint32_t>(index));
    }
  }
  if (rewrites && rewrites->takes(page_index)) {
    rewrites->begin_page(api, page.get(), page_index);
    rewrites->add_cover(page_index, rect);
    for (const std::uint32_t index : touched) {
      if (std::find(to_remove.begin(), to_remove.end(), index) == to_remove.end())
        rewrites->blank(page_index, index);
    }
    for (const std::uint32_t index : to_remove) rewrites->remove(page_index, index);
    for (const std::uint32_t index : within) rewrites->hide(page_index, index);
    for (const auto& [index, form] : straddling_forms)
      rewrites->note_form(api, page_index, index, form, rect);
    for (const std::uint32_t index : straddling_pictures) rewrites->note_picture(page_index, index);
    return {};
  }
  // Blanking and removing write the page anew; refuse rather than lose
  // what the engine cannot write back (inline pictures, "sh" shadings).
  if (auto safe = check_regeneration_keeps_objects(lock, document, page.get(), page_index, touched); !safe) {
    return safe;
  }
  for (FPDF_PAGEOBJECT object : covered) drop_covered_text_properties(api, object);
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

PdfRect placed_rect(const PdfiumApi& api, FPDF_PAGE page, const Markup& markup) {
  const PlanPageFrame frame = read_plan_page_frame(api, page);
  return place_plan_rect(frame, markup.x, markup.y, markup.width, markup.height, {.min_side = 0.5f});
}

std::expected<void, CoreError> apply_markup(const PdfiumLock& lock, LoadedDocument& document,
                                            const Markup& markup, PageOverlays* overlays,
                                            CoverRewrites* rewrites) {
  const PdfiumApi& api = document.api();
  auto page_index = page_number(lock, document, markup);
  if (!page_index) return std::unexpected(page_index.error());
  if (overlays && markup.kind != MarkupKind::Cover) {
    // Only the page's frame is read: the page is not kept.
    auto page = open_page_to_read(lock, document, *page_index);
    if (!page) return std::unexpected(page.error());
    const PdfRect rect = placed_rect(api, page->get(), markup);
    overlays->add(*page_index, OverlayRectangle{rect, markup.color, opacity_to_alpha(markup.opacity)});
    return {};
  }

  // The page is read once, for its frame and what it changes.
  auto page = open_page(lock, document, *page_index);
  if (!page) return std::unexpected(page.error());
  const PdfRect rect = placed_rect(api, page->get(), markup);
  const OverlayRectangle shape{rect, markup.color, opacity_to_alpha(markup.opacity),
                               markup.kind == MarkupKind::Cover};
  if (overlays) {
    // A cover: what lies under it leaves the page and the overlays, and it
    // joins them over the page.
    if (auto cleared = clear_under(lock, document, *page, *page_index, rect, rewrites); !cleared)
      return cleared;
    if (!(rewrites && rewrites->takes(*page_index)) && !api.FPDFPage_GenerateContent(page->get()))
      return std::unexpected(engine_step("regenerating the page"));
    overlays->drop_rectangles_within(*page_index, rect);
    overlays->add(*page_index, shape);
    return remove_covered_annotations(lock, document, page->get(), rect);
  }
  // A cover clears what lies under it first; the page is then written once
  // with both changes (each writing walks the whole document).
  if (markup.kind == MarkupKind::Cover) {
    if (auto cleared = clear_under(lock, document, *page, *page_index, rect, nullptr); !cleared)
      return cleared;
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
  return apply_markups(lock, document, markups, nullptr, nullptr);
}

std::expected<void, CoreError> apply_markups(const PdfiumLock& lock, LoadedDocument& document,
                                             std::span<const Markup> markups, PageOverlays* overlays,
                                             CoverRewrites* rewrites) {
  // Where each page's last markup stands: a page whose covers are written
  // into the saved file is closed after it.
  std::map<std::uint64_t, std::size_t> last_of_page;
  for (std::size_t i = 0; i < markups.size(); ++i) last_of_page[markups[i].page] = i;
  for (std::size_t i = 0; i < markups.size(); ++i) {
    const Markup& markup = markups[i];
    if (auto applied = apply_markup(lock, document, markup, overlays, rewrites); !applied) return applied;
    const auto page = static_cast<std::uint32_t>(markup.page);  // checked by apply_markup
    if (rewrites && last_of_page[markup.page] == i && rewrites->has(page) && rewrites->may_close(page)) {
      document.close_session_page(page);
    }
  }
  return {};
}

}  // namespace tavorin::pdf
