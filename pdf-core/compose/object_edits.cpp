#include "compose/object_edits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <map>
#include <vector>

#include "document/page_access.h"
#include "objects/regeneration_guard.h"
#include "plan/plan_geometry.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

using engine_const::kPageObjText;

CoreError step_failed(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

std::expected<void, CoreError> apply_one_edit(const PdfiumApi& api, FPDF_PAGE page, const ObjectEdit& edit) {
  const int count = api.FPDFPage_CountObjects(page);
  if (count < 0 || edit.object >= static_cast<std::uint32_t>(count)) {
    return std::unexpected(CoreError::malformed(
        fmt::format("на странице нет объекта {} (всего {})", edit.object, std::max(count, 0))));
  }
  FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, static_cast<int>(edit.object));
  if (!object) return std::unexpected(step_failed("taking a page object"));
  const int type = api.FPDFPageObj_GetType(object);

  return std::visit(
      [&](const auto& op) -> std::expected<void, CoreError> {
        using Op = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<Op, MoveOp>) {
          api.FPDFPageObj_Transform(object, 1, 0, 0, 1, op.dx, op.dy);
          if (!api.FPDFPage_GenerateContent(page))
            return std::unexpected(step_failed("regenerating the page"));
        } else if constexpr (std::is_same_v<Op, SetTextOp>) {
          if (type != kPageObjText) {
            return std::unexpected(
                CoreError::malformed("менять содержимое можно только у текстового объекта"));
          }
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
          return resize_page_object(api, page, object, op.width, op.height);
        }
        return {};
      },
      edit.op);
}

std::expected<void, CoreError> apply_page_group(const PdfiumLock& lock, LoadedDocument& document,
                                                std::uint64_t page_index,
                                                const std::vector<const ObjectEdit*>& edits) {
  const PdfiumApi& api = document.api();
  if (page_index > UINT32_MAX) return std::unexpected(error_from_pdfium(EngineFailure{6, "page index"}));
  auto page = open_page(lock, document, static_cast<std::uint32_t>(page_index));
  if (!page) return std::unexpected(page.error());

  // The page is written anew below; refuse rather than lose what the engine
  // cannot write back (inline pictures, "sh" shadings).
  std::vector<std::uint32_t> edited;
  for (const ObjectEdit* edit : edits) edited.push_back(edit->object);
  if (auto safe = check_regeneration_keeps_objects(lock, document, page->get(),
                                                   static_cast<std::uint32_t>(page_index), edited);
      !safe) {
    return safe;
  }

  std::vector<std::uint32_t> deletions;
  for (const ObjectEdit* edit : edits) {
    if (std::holds_alternative<DeleteOp>(edit->op)) {
      deletions.push_back(edit->object);
      continue;
    }
    if (auto applied = apply_one_edit(api, page->get(), *edit); !applied) return applied;
  }

  std::sort(deletions.begin(), deletions.end());
  deletions.erase(std::unique(deletions.begin(), deletions.end()), deletions.end());
  for (auto it = deletions.rbegin(); it != deletions.rend(); ++it) {
    const int count = api.FPDFPage_CountObjects(page->get());
    if (count < 0 || *it >= static_cast<std::uint32_t>(count)) continue;
    auto removed = remove_page_object_at(api, page->get(), *it);
    if (!removed) return std::unexpected(error_from_pdfium_text(removed.error()));
  }

  // TAVORIN_NO_REGEN, a developer switch read for each page: the edited content stays as the
  // engine keeps it, not written back into the page.
  if (std::getenv("TAVORIN_NO_REGEN") == nullptr && !api.FPDFPage_GenerateContent(page->get())) {
    return std::unexpected(step_failed("regenerating the page"));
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
  PageObjectPtr removed(object, PageObjectDestroyer{&api});
  if (!api.FPDFPage_GenerateContent(page))
    return std::unexpected(EngineFailure::unknown("regenerating the page"));
  return removed;
}

std::expected<void, CoreError> apply_object_edits(const PdfiumLock& lock, LoadedDocument& document,
                                                  std::span<const ObjectEdit> edits) {
  std::map<std::uint64_t, std::vector<const ObjectEdit*>> groups;
  for (const ObjectEdit& edit : edits) groups[edit.page].push_back(&edit);
  for (const auto& [page_index, group] : groups) {
    if (auto applied = apply_page_group(lock, document, page_index, group); !applied) return applied;
  }
  return {};
}

}  // namespace tavorin::pdf
