/*
 * Helpers for tests that save an edit plan and then examine the result. `save_plan_of` opens a
 * single source as id 1 and passes it, with the plan, to the saver. `whole_document_plan` builds a
 * plan whose pages name that id. `inspect_page` reopens a saved file and hands one page to a
 * callback under the PDFium lock, and `last_object_bounds` is built on it.
 */
#include "testing/plan_saving.h"

#include <gtest/gtest.h>

#include "compose/save_plan.h"
#include "document/open_file.h"
#include "document/page_access.h"
#include "testing/peer_readers.h"

namespace tavorin::testing {

std::expected<void, pdf::CoreError> save_plan_of(const std::filesystem::path& source,
                                                 const pdf::EditPlan& plan,
                                                 const std::filesystem::path& target,
                                                 const pdf::StampSignatureMap& signatures) {
  auto opened = pdf::open_document_file(source.string(), std::nullopt);
  if (!opened) return std::unexpected(opened.error());
  // Key 1 is the id that whole_document_plan's entries name, and `opened` keeps the document alive
  // until the save returns.
  const pdf::SourceMap sources{{1, opened->document.get()}};
  auto saved = pdf::save_edit_plan(plan, sources, signatures, target.string());
  if (!saved) return std::unexpected(saved.error());
  return {};
}

pdf::EditPlan whole_document_plan(std::uint32_t pages) {
  pdf::EditPlan plan;
  for (std::uint32_t i = 0; i < pages; ++i) plan.pages.push_back({1, i, 0});
  return plan;
}

void inspect_page(
    const std::filesystem::path& pdf, int page,
    const std::function<void(const pdf::PdfiumApi&, const pdf::LoadedDocument&, FPDF_PAGE)>& inspect) {
  auto opened = pdf::open_document_file(pdf.string(), std::nullopt);
  // ASSERT macros return from this void function when they fail, so `inspect` is not called; the
  // lock is taken only after the open succeeds.
  ASSERT_TRUE(opened.has_value()) << opened.error().display();
  pdf::PdfiumLock lock;
  const pdf::LoadedDocument& document = opened->document->loaded();
  auto handle = pdf::open_page(lock, document, static_cast<std::uint32_t>(page));
  ASSERT_TRUE(handle.has_value());
  inspect(document.api(), document, handle->get());
}

pdf::PdfRect last_object_bounds(const std::filesystem::path& pdf, int page) {
  pdf::PdfRect bounds;
  inspect_page(pdf, page, [&](const pdf::PdfiumApi& api, const pdf::LoadedDocument&, FPDF_PAGE handle) {
    const int count = api.FPDFPage_CountObjects(handle);
    ASSERT_GT(count, 0);
    // Index count - 1 is the last object on the page. A failed ASSERT returns only from the
    // lambda, so the test is marked failed and `bounds` keeps its default values.
    ASSERT_TRUE(api.FPDFPageObj_GetBounds(api.FPDFPage_GetObject(handle, count - 1), &bounds.left,
                                          &bounds.bottom, &bounds.right, &bounds.top));
  });
  return bounds;
}

}  // namespace tavorin::testing
