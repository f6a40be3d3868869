// Page numbers of an edit plan, written in Helvetica on the numbered pages.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

class PageOverlays;
struct OverlayText;

// The printed label of each numbered page (from..to of page_count planned
// pages), in page order; empty labels are left out.
std::vector<std::pair<std::uint32_t, std::string>> number_labels(const Numbering& numbering,
                                                                 std::uint64_t page_count);

// Whether every label can be written in Helvetica without an embedded font.
bool numbers_fit_helvetica(const Numbering& numbering, std::uint64_t page_count);

// The page numbers as Helvetica overlays, placed as number_pages places
// them. Only for numbering that fits Helvetica. Call with the PDFium lock held.
std::expected<void, CoreError> numbers_as_overlays(const PdfiumLock& lock, LoadedDocument& document,
                                                   const Numbering& numbering, std::uint64_t page_count,
                                                   PageOverlays& overlays);

// Moves a number's text object (not yet on a page) to its place on the
// open page `page`, measured as it will show. Pdfium error when the engine
// refuses a step.
std::expected<void, CoreError> place_number(const PdfiumApi& api, const Numbering& numbering, FPDF_PAGE page,
                                            FPDF_PAGEOBJECT text);

// Places the number `text` (a text object not yet on a page) on page `index`
// of the output as the engine would draw it, and adds `overlay` (its text,
// codes and font) to `overlays` with the numbering's size and colour and the
// placed matrix and box. Call with the PDFium lock held.
std::expected<void, CoreError> add_number_overlay(const PdfiumLock& lock, LoadedDocument& document,
                                                  const Numbering& numbering, std::uint32_t index,
                                                  std::uint64_t page_count, FPDF_PAGEOBJECT text,
                                                  OverlayText overlay, PageOverlays& overlays);

// Writes the page numbers on the pages from..to of the output (page_count =
// planned pages) through the engine, in Helvetica or, for labels Helvetica
// cannot show, an embedded Unicode font. Call with the PDFium lock held; the
// first failing item ends the call.
std::expected<void, CoreError> number_pages(const PdfiumLock& lock, LoadedDocument& document,
                                            const Numbering& numbering, std::uint64_t page_count);

}  // namespace tavorin::pdf
