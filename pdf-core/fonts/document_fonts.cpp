/*
 * Lists the distinct base font names that the text objects on a span of pages use, with whether
 * PDFium reports each font as embedded. The PDFium lock is held for the whole page walk, and the
 * list is sorted by name once the walk ends.
 */
#include "fonts/document_fonts.h"

#include <algorithm>
#include <unordered_set>

#include "fonts/text_object_walk.h"

namespace tavorin::pdf {

std::vector<DocumentFont> list_document_fonts(const OwnedDocument& owned, std::uint32_t max_pages,
                                              std::uint32_t first_page) {
  std::vector<DocumentFont> fonts;
  // Zero pages returns at once, without taking the lock.
  if (max_pages == 0) return fonts;
  PdfiumLock lock;
  const LoadedDocument& document = owned.loaded();
  const PdfiumApi& api = document.api();
  std::unordered_set<std::string> seen;
  for_each_text_object(lock, document, {first_page, max_pages},
                       [&](std::uint32_t, FPDF_PAGE, FPDF_PAGEOBJECT object) {
                         FPDF_FONT font = api.FPDFTextObj_GetFont(object);
                         std::string name = font_base_name(api, font);
                         // A name already seen keeps the embedded flag of the first text object
                         // that showed it.
                         if (name.empty() || !seen.insert(name).second) return;
                         fonts.push_back({std::move(name), api.FPDFFont_GetIsEmbedded(font) == 1});
                       });
  // The order follows a byte comparison of the names, not the order of the pages.
  std::stable_sort(fonts.begin(), fonts.end(),
                   [](const DocumentFont& a, const DocumentFont& b) { return a.name < b.name; });
  return fonts;
}

}  // namespace tavorin::pdf
