/*
 * Keeps a per-page log of live edits so that a save can write them against the page's own content.
 * begin_logged_edits takes a one-time snapshot of each object's type, matrix and text font size.
 * note_change and add_transform then fold each edit into a LoggedChange, and note_new_object
 * appends new objects after the snapshot. When the snapshot no longer matches the engine's objects
 * one for one, or when a page is left to the engine, the engine regenerates the page content and
 * the page's log is erased.
 */
#include "live_edits/logged_edits.h"

#include <vector>

#include "document/page_access.h"
#include "engine/engine_matrix.h"
#include "engine/handles.h"
#include "objects/object_bounds.h"
#include "objects/placement.h"
#include "objects/regeneration_guard.h"

#include <cmath>

namespace tavorin::pdf {

PageContentEdits& begin_logged_edits(const PdfiumApi& api, LoadedDocument& document, std::uint32_t page_index,
                                     FPDF_PAGE page) {
  // try_emplace inserts an empty log only when the page has none, so the snapshot is taken once
  // and reused until the entry is erased after a regeneration.
  auto [found, fresh] = document.content_edits().try_emplace(page_index);
  if (!fresh) return found->second;
  const int count = api.FPDFPage_CountObjects(page);
  for (int i = 0; i < count; ++i) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
    LoggedObject logged;
    // A null object still gets a default entry, so entry i of objects keeps lining up with engine
    // index i.
    if (object) {
      logged.type = api.FPDFPageObj_GetType(object);
      FS_MATRIX m{};
      // If the engine cannot report the matrix, the logged matrix keeps its default value.
      if (api.FPDFPageObj_GetMatrix(object, &m)) logged.matrix = to_double(engine_matrix(m));
      float size = 0;
      // The font size is kept only for text objects, and only when the engine reports one.
      if (logged.type == engine_const::kPageObjText && api.FPDFTextObj_GetFontSize(object, &size)) {
        logged.font_size = size;
      }
    }
    found->second.objects.push_back(logged);
  }
  return found->second;
}

// The new transform applies after the existing one: a move by dx 5 followed by a scale of 2 sends
// x to 2(x + 5).
void add_transform(LoggedChange& change, const Matrix& n) { change.transform = change.transform.then(n); }

Matrix logged_transform(const PdfiumApi& api, FPDF_PAGEOBJECT object, const LiveOp& op) {
  if (const auto* move = std::get_if<MoveOp>(&op)) return {1, 0, 0, 1, move->dx, move->dy};
  if (const auto* hide = std::get_if<SetHiddenOp>(&op)) {
    // Hiding shifts the object by kHiddenOffsetPt and showing it shifts it back by the same
    // amount, so a hide followed by a show composes to identity.
    return {1, 0, 0, 1, 0, hide->hidden ? kHiddenOffsetPt : -kHiddenOffsetPt};
  }
  if (const auto* resize = std::get_if<ResizeOp>(&op)) {
    // As resize_page_object scales: about the box's lower-left corner.
    constexpr float kEpsilon = 1.1920929e-7f;
    const auto box = page_object_bounds(api, object);
    // Without readable bounds, no scale can be derived, so the resize is logged as identity.
    if (!box) return {1, 0, 0, 1, 0, 0};
    const float bw = box->width(), bh = box->height();
    // The scale is the new size over the current size, and a side thinner than epsilon keeps a
    // scale of 1. For a box with left 100 and width 50 resized to 100: sx is 2 and e is 100 - 200
    // = -100, so the left edge stays at 100.
    const double sx = std::fabs(bw) < kEpsilon ? 1.0 : resize->width / bw;
    const double sy = std::fabs(bh) < kEpsilon ? 1.0 : resize->height / bh;
    return {sx, 0, 0, sy, box->left - sx * box->left, box->bottom - sy * box->bottom};
  }
  // Fill, stroke and text edits do not move the object.
  return {1, 0, 0, 1, 0, 0};
}

void note_change(LoggedChange& change, const LiveOp& op, const Matrix& transform) {
  // The transform is composed for every op, identity included, before the op's own fields are
  // recorded.
  add_transform(change, transform);
  if (const auto* fill = std::get_if<SetFillOp>(&op)) {
    // Channels from 0 to 255 are scaled to the range 0 to 1: for example, 200 becomes about 0.784.
    change.fill = {fill->color.red / 255.0, fill->color.green / 255.0, fill->color.blue / 255.0};
    change.fill_alpha = fill->alpha;
  } else if (const auto* stroke = std::get_if<SetStrokeOp>(&op)) {
    change.stroke = {stroke->color.red / 255.0, stroke->color.green / 255.0, stroke->color.blue / 255.0};
    change.stroke_width = stroke->width;
    change.stroke_alpha = stroke->alpha;
  } else if (const auto* text = std::get_if<SetTextOp>(&op)) {
    // Empty text is stored as a single space.
    change.text = text->text.empty() ? std::string(" ") : text->text;
  }
}

std::expected<void, CoreError> note_new_object(const PdfiumLock& lock, LoadedDocument& document,
                                               std::uint32_t page_index, FPDF_PAGE page, AddedObject added) {
  const PdfiumApi& api = document.api();
  const int count = api.FPDFPage_CountObjects(page);
  // The new object is expected to be the page's last one; a page with no objects is an error.
  FPDF_PAGEOBJECT object = count > 0 ? api.FPDFPage_GetObject(page, count - 1) : nullptr;
  if (!object)
    return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("finding the new object")));
  // This must be read before begin_logged_edits, which creates the entry.
  const bool fresh = !document.content_edits().contains(page_index);
  PageContentEdits& log = begin_logged_edits(api, document, page_index, page);
  // A snapshot taken just now already lists the new object last. Popping it leaves that object
  // recorded only in added.
  if (fresh) log.objects.pop_back();  // the new object itself
  // The snapshot, the earlier additions and this object must add up to the engine's count. For
  // example, 10 + 2 + 1 must equal 13; otherwise the engine regenerates the page instead.
  if (log.objects.size() + log.added.size() + 1 != static_cast<std::size_t>(count)) {
    return regenerate_with_new_object(lock, document, page_index, page);
  }
  FS_MATRIX m{};
  if (!api.FPDFPageObj_GetMatrix(object, &m)) {
    return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("reading the new object")));
  }
  added.matrix = to_double(engine_matrix(m));
  log.added.push_back(std::move(added));
  return {};
}

std::expected<void, CoreError> regenerate_with_new_object(const PdfiumLock& lock, LoadedDocument& document,
                                                          std::uint32_t page_index, FPDF_PAGE page) {
  const PdfiumApi& api = document.api();
  const auto logged = document.content_edits().find(page_index);
  // The check runs only when edits of existing objects are logged.
  if (logged != document.content_edits().end() && !logged->second.changes.empty()) {
    std::vector<std::uint32_t> changed;
    for (const auto& [index, change] : logged->second.changes) changed.push_back(index);
    // A failed check returns before the content is touched.
    if (auto safe = check_regeneration_keeps_objects(lock, document, page, page_index, changed); !safe) {
      return safe;
    }
  }
  if (auto regenerated = regenerate_page_content(api, page); !regenerated) return regenerated;
  // Once the engine has written everything, the log is dropped, so the next edit takes a fresh
  // snapshot.
  document.content_edits().erase(page_index);
  return {};
}

}  // namespace tavorin::pdf

namespace tavorin::pdf {

std::expected<void, CoreError> write_logged_page_by_engine(const PdfiumLock& lock, LoadedDocument& document,
                                                           std::uint32_t page_index) {
  const auto logged = document.content_edits().find(page_index);
  // A page with no log needs no engine writing and succeeds at once.
  if (logged == document.content_edits().end()) return {};
  const PdfiumApi& api = document.api();
  auto opened = open_page(lock, document, page_index);
  if (!opened) return std::unexpected(opened.error());
  FPDF_PAGE page = opened->get();
  std::vector<std::uint32_t> changed, removed;
  for (const auto& [index, change] : logged->second.changes) {
    changed.push_back(index);
    if (change.removed) removed.push_back(index);
  }
  // All changed objects are checked before anything is removed.
  if (auto safe = check_regeneration_keeps_objects(lock, document, page, page_index, changed); !safe) {
    return safe;
  }
  // Removal runs from the last collected index to the first. With indices collected in ascending
  // order, taking object 5 off before object 2 leaves 2 where it was.
  for (auto index = removed.rbegin(); index != removed.rend(); ++index) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, static_cast<int>(*index));
    if (!object || !api.FPDFPage_RemoveObject(page, object)) {
      return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("removing a page object")));
    }
    // After FPDFPage_RemoveObject the page no longer owns the object, so it is destroyed here.
    api.FPDFPageObj_Destroy(object);
  }
  if (auto regenerated = regenerate_page_content(api, page); !regenerated) return regenerated;
  // The logged edits are now in the regenerated content, so the log is dropped.
  document.content_edits().erase(page_index);
  return {};
}

}  // namespace tavorin::pdf
