// Descriptions of the objects of a page: every object of a page at once
// (brief, for hit-testing, or full), or one object by its index.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "document/owned_document.h"
#include "document/page_access.h"
#include "errors/core_error.h"
#include "objects/page_object_info.h"
#include "objects/text_objects.h"

namespace tavorin::pdf {

enum class DescriptionDetail : std::uint8_t { Brief, Full };

// Describes one object of an open page: kind and box (measured from
// `origin`), and with full detail its paints and stroke width, and for text
// objects their text (from `texts`; empty without one), font and font size.
// Nothing when the object's box cannot be read or its type is unknown to the
// engine. Call with the PDFium lock held and the page open.
std::optional<PageObjectInfo> describe_page_object(const PdfiumApi& api, FPDF_PAGEOBJECT object,
                                                   std::uint32_t index, DescriptionDetail detail,
                                                   const PageTextIndex* texts, PageOrigin origin);

// Every object of page `page_index` in page order; objects whose box cannot
// be read are left out, so indices may have gaps. Full detail reads the
// page's text layout once for all objects. NoSuchPage when the page cannot be
// opened. Only reads. Takes the PDFium lock itself.
std::expected<std::vector<PageObjectInfo>, CoreError> list_page_objects(const OwnedDocument& document,
                                                                        std::uint32_t page_index,
                                                                        DescriptionDetail detail);

// The full description of object `object_index` of page `page_index`;
// nothing when the page has no such object or its box cannot be read.
// NoSuchPage when the page cannot be opened. Only reads. Takes the PDFium
// lock itself.
std::expected<std::optional<PageObjectInfo>, CoreError> describe_object_at(const OwnedDocument& document,
                                                                           std::uint32_t page_index,
                                                                           std::uint32_t object_index);

}  // namespace tavorin::pdf
