// Saving an edit plan in tests: one source document as id 1, the plan
// written to a file, and the saved file reopened for inspection.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>

#include "document/owned_document.h"
#include "errors/core_error.h"
#include "geometry/pdf_rect.h"
#include "plan/edit_plan.h"

namespace tavorin::testing {

// Opens `source` as document 1 and saves `plan` (its pages naming source 1)
// to `target`, its stamps taking their pictures from `signatures`.
std::expected<void, pdf::CoreError> save_plan_of(const std::filesystem::path& source,
                                                 const pdf::EditPlan& plan,
                                                 const std::filesystem::path& target,
                                                 const pdf::StampSignatureMap& signatures = {});

// A plan that keeps every page of a document with `pages` pages, unturned.
pdf::EditPlan whole_document_plan(std::uint32_t pages);

// Runs `inspect` on page `page` of the saved file with the PDFium lock held.
void inspect_page(
    const std::filesystem::path& pdf, int page,
    const std::function<void(const pdf::PdfiumApi&, const pdf::LoadedDocument&, FPDF_PAGE)>& inspect);

// The engine's bounds of the last object on page `page` of the saved file, in
// page space. The test fails when the page has no object.
pdf::PdfRect last_object_bounds(const std::filesystem::path& pdf, int page);

}  // namespace tavorin::testing
