/*
 * Applies a plan's edits of existing page objects, grouped by page in ascending page order, with
 * each page opened once. A page takes one of two routes. On the engine route, the page is first
 * checked to keep its objects through regeneration. Non-delete edits are then applied, deletions
 * are removed from the highest index down, and the engine writes the page's content again. On the
 * logged route, objects change only in memory. Each change is recorded, together with a transform
 * taken before it, in the document's PageContentEdits, and the save later writes those changes
 * into the page's own content.
 */
#include "compose/object_edits.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <map>
#include <optional>
#include <vector>

#include "document/page_access.h"
#include "live_edits/logged_edits.h"
#include "objects/object_errors.h"
#include "objects/regeneration_guard.h"
#include "objects/word_gaps.h"
#include "plan/plan_geometry.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

using engine_const::kPageObjText;

CoreError step_failed(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

// Applies `edit` to its object of `page` in `document`; with `regenerate`,
// the page's content is written by the engine after a move or a resize.
std::expected<void, CoreError> apply_one_edit(const PdfiumApi& api, FPDF_DOCUMENT document, FPDF_PAGE page,
                                              const ObjectEdit& edit, bool regenerate) {
  const int count = api.FPDFPage_CountObjects(page);
  // A negative count from the engine is treated as an empty page. It is clamped to 0 in the
  // message.
  if (count < 0 || edit.object >= static_cast<std::uint32_t>(count)) {
    return std::unexpected(CoreError::unsupported(
        fmt::format("на странице нет объекта {} (всего {})", edit.object, std::max(count, 0))));
  }
  FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, static_cast<int>(edit.object));
  if (!object) return std::unexpected(step_failed("taking a page object"));
  const int type = api.FPDFPageObj_GetType(object);

  return std::visit(
      [&](const auto& op) -> std::expected<void, CoreError> {
        using Op = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<Op, MoveOp>) {
          // The matrix (1, 0, 0, 1, dx, dy) is a pure translation. With dx = 10 and dy = -5, the
          // object moves 10 units right and 5 down in page space.
          api.FPDFPageObj_Transform(object, 1, 0, 0, 1, op.dx, op.dy);
          if (regenerate && !api.FPDFPage_GenerateContent(page))
            return std::unexpected(step_failed("regenerating the page"));
        } else if constexpr (std::is_same_v<Op, SetTextOp>) {
          if (type != kPageObjText) {
            return std::unexpected(
                CoreError::unsupported("менять содержимое можно только у текстового объекта"));
          }
          // setText is refused when keeps_word_gaps reports that the new text would not keep the
          // object's word gaps. Its own failures are passed on unchanged.
          auto gaps = keeps_word_gaps(api, document, page, object, op.text);
          if (!gaps) return std::unexpected(gaps.error());
          if (!*gaps) return std::unexpected(no_word_gap_error());
          // An empty text is set as a single space, so the object is never given an empty string.
          const std::u16string text = text::utf8_to_utf16(op.text.empty() ? std::string(" ") : op.text);
          if (!api.FPDFText_SetText(object, reinterpret_cast<FPDF_WIDESTRING>(text.c_str()))) {
            return std::unexpected(step_failed("setting the text"));
          }
        } else if constexpr (std::is_same_v<Op, SetFillOp>) {
          if (!api.FPDFPageObj_SetFillColor(object, op.color.red, op.color.green, op.color.blue, op.alpha)) {
            return std::unexpected(step_failed("setting the fill colour"));
          }
        } else if constexpr (std::is_same_v<Op, SetStrokeOp>) {
          if (!api.FPDFPageObj_SetStrokeColor(object, op.color.red, op.color.green, op.color.blue,
                                              op.alpha)) {
            return std::unexpected(step_failed("setting the stroke colour"));
          }
          if (!api.FPDFPageObj_SetStrokeWidth(object, op.width)) {
            return std::unexpected(step_failed("setting the stroke width"));
          }
        } else if constexpr (std::is_same_v<Op, ResizeOp>) {
          // The page is passed only when regenerating; the logged route passes null.
          return resize_page_object(api, regenerate ? page : nullptr, object, op.width, op.height);
        }
        return {};
      },
      edit.op);
}

// The live edit doing what the plan's `op` does; nothing for a deletion.
std::optional<LiveOp> as_live_op(const ObjectOp& op) {
  return std::visit(
      [](const auto& value) -> std::optional<LiveOp> {
        using Op = std::decay_t<decltype(value)>;
        // A deletion has no live counterpart; on the logged route it is recorded as a removal flag
        // instead.
        if constexpr (std::is_same_v<Op, DeleteOp>) {
          return std::nullopt;
        } else {
          return LiveOp{value};
        }
      },
      op);
}

// The deletions of `edits`, ascending, each once.
std::vector<std::uint32_t> deletions_of(const std::vector<const ObjectEdit*>& edits) {
  std::vector<std::uint32_t> deletions;
  for (const ObjectEdit* edit : edits) {
    if (std::holds_alternative<DeleteOp>(edit->op)) deletions.push_back(edit->object);
  }
  // Sorting and removing repeats means an object deleted twice in the plan is removed only once.
  std::sort(deletions.begin(), deletions.end());
  deletions.erase(std::unique(deletions.begin(), deletions.end()), deletions.end());
  return deletions;
}

// The engine writes the page's content anew (a page other steps write
// through the engine too): refused when that would lose what it shows.
std::expected<void, CoreError> apply_group_by_engine(const PdfiumLock& lock, LoadedDocument& document,
                                                     std::uint32_t page_index, FPDF_PAGE page,
                                                     const std::vector<const ObjectEdit*>& edits) {
  const PdfiumApi& api = document.api();
  std::vector<std::uint32_t> edited;
  for (const ObjectEdit* edit : edits) edited.push_back(edit->object);
  // The check runs before anything changes, so a refused page is left exactly as it was.
  if (auto safe = check_regeneration_keeps_objects(lock, document, page, page_index, edited); !safe) {
    return safe;
  }
  for (const ObjectEdit* edit : edits) {
    // Deletions wait until every other edit is done, so the indices of those edits still name
    // objects as the page was before this group.
    if (std::holds_alternative<DeleteOp>(edit->op)) continue;
    if (auto applied = apply_one_edit(api, document.handle(), page, *edit, true); !applied) return applied;
  }
  const std::vector<std::uint32_t> deletions = deletions_of(edits);
  // Removing from the highest index down keeps the lower indices valid. With deletions {2, 5},
  // removing 5 first leaves 2 in place, whereas removing 2 first would shift old 5 to 4.
  for (auto it = deletions.rbegin(); it != deletions.rend(); ++it) {
    const int count = api.FPDFPage_CountObjects(page);
    if (count < 0 || *it >= static_cast<std::uint32_t>(count)) continue;
    // remove_page_object_at regenerates the page itself, and the removed object is destroyed when
    // `removed` goes out of scope.
    auto removed = remove_page_object_at(api, page, *it);
    if (!removed) return std::unexpected(error_from_pdfium_text(removed.error()));
  }
  // This final pass writes the colour and text changes, which do not regenerate on their own.
  if (!api.FPDFPage_GenerateContent(page)) {
    return std::unexpected(step_failed("regenerating the page"));
  }
  return {};
}

std::expected<void, CoreError> apply_page_group(const PdfiumLock& lock, LoadedDocument& document,
                                                std::uint64_t page_index,
                                                const std::vector<const ObjectEdit*>& edits, bool by_engine) {
  const PdfiumApi& api = document.api();
  // An index beyond 32 bits cannot name a page and is reported as a missing page.
  if (page_index > UINT32_MAX)
    return std::unexpected(CoreError::no_such_page(page_index, page_count(lock, document)));
  const auto index = static_cast<std::uint32_t>(page_index);
  auto page = open_page(lock, document, index);
  if (!page) return std::unexpected(page.error());
  if (by_engine) return apply_group_by_engine(lock, document, index, page->get(), edits);

  // The objects change in memory and the changes are noted, for the save
  // to write them into the page's own content: every other byte of it
  // stays, whatever the engine could not write again.
  PageContentEdits& log = begin_logged_edits(api, document, index, page->get());
  for (const ObjectEdit* edit : edits) {
    const std::optional<LiveOp> op = as_live_op(edit->op);
    if (!op) continue;
    FPDF_PAGEOBJECT object = nullptr;
    const int count = api.FPDFPage_CountObjects(page->get());
    // An index past the end leaves `object` null and the transform identity. apply_one_edit then
    // returns the out-of-range error before anything is noted.
    if (count >= 0 && edit->object < static_cast<std::uint32_t>(count)) {
      object = api.FPDFPage_GetObject(page->get(), static_cast<int>(edit->object));
    }
    // The transform is taken before the edit changes the object.
    const auto transform = object ? logged_transform(api, object, *op) : Matrix::identity();
    if (auto applied = apply_one_edit(api, document.handle(), page->get(), *edit, false); !applied)
      return applied;
    // The change is noted in the log entry for this object's index.
    note_change(log.changes[edit->object], *op, transform);
  }
  // A deleted object stays in memory until the page's content is written without it.
  const int count = api.FPDFPage_CountObjects(page->get());
  for (const std::uint32_t deleted : deletions_of(edits)) {
    if (count >= 0 && deleted < static_cast<std::uint32_t>(count)) log.changes[deleted].removed = true;
  }
  return {};
}

}  // namespace

std::expected<PageObjectPtr, EngineFailure> remove_page_object_at(const PdfiumApi& api, FPDF_PAGE page,
                                                                  std::uint32_t index) {
  const int count = api.FPDFPage_CountObjects(page);
  if (count < 0 || index >= static_cast<std::uint32_t>(count)) {
    return std::unexpected(EngineFailure::unknown("object index out of range"));
  }
  FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, static_cast<int>(index));
  if (!object) return std::unexpected(EngineFailure::unknown("taking a page object"));
  if (!api.FPDFPage_RemoveObject(page, object)) {
    return std::unexpected(EngineFailure::unknown("removing a page object"));
  }
  // Once off the page the engine no longer owns the object, so the handle takes it. If
  // regeneration then fails, the handle destroys the object on return.
  PageObjectPtr removed(object, PageObjectDestroyer{&api});
  if (!api.FPDFPage_GenerateContent(page))
    return std::unexpected(EngineFailure::unknown("regenerating the page"));
  return removed;
}

std::expected<void, CoreError> apply_object_edits(const PdfiumLock& lock, LoadedDocument& document,
                                                  std::span<const ObjectEdit> edits,
                                                  const std::set<std::uint64_t>& engine_pages) {
  std::map<std::uint64_t, std::vector<const ObjectEdit*>> groups;
  // The groups hold pointers into `edits`, and the ordered map gives the ascending page order.
  for (const ObjectEdit& edit : edits) groups[edit.page].push_back(&edit);
  for (const auto& [page_index, group] : groups) {
    if (auto applied = apply_page_group(lock, document, page_index, group, engine_pages.contains(page_index));
        !applied) {
      return applied;
    }
  }
  return {};
}

}  // namespace tavorin::pdf
