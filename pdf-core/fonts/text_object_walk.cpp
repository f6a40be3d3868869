/*
 * Walks a range of pages through the document's PDFium API, loading one page at a time and passing
 * each top-level text object to a callback, and reads a font's base name into a UTF-8 string that
 * a separate helper can strip of its subset prefix.
 */
#include "fonts/text_object_walk.h"

#include <algorithm>

#include "engine/engine_text.h"
#include "engine/handles.h"
#include "text/utf8.h"

namespace tavorin::pdf {

namespace {
// The value FPDFPageObj_GetType reports for a text object (FPDF_PAGEOBJ_TEXT in PDFium).
constexpr int kTextObjectType = 1;
}  // namespace

void for_each_text_object(const PdfiumLock&, const LoadedDocument& document, PageSpan span,
                          const std::function<void(std::uint32_t, FPDF_PAGE, FPDF_PAGEOBJECT)>& visit,
                          const std::function<void()>& page_done) {
  const PdfiumApi& api = document.api();
  const auto page_count = static_cast<std::uint32_t>(api.FPDF_GetPageCount(document.handle()));
  if (span.first >= page_count) return;
  // Clamping by page_count - span.first keeps the sum from overflowing: first 3 and count 10 on a
  // 5-page document give end 5.
  const std::uint32_t end = span.first + std::min(page_count - span.first, span.count);
  for (std::uint32_t index = span.first; index < end; ++index) {
    const PagePtr page(api.FPDF_LoadPage(document.handle(), static_cast<int>(index)), PageCloser{&api});
    if (!page) continue;
    // Objects are probed by index until PDFium returns null, with no separate count asked for.
    for (int i = 0;; ++i) {
      FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page.get(), i);
      if (!object) break;
      if (api.FPDFPageObj_GetType(object) == kTextObjectType) visit(index, page.get(), object);
    }
    if (page_done) page_done();
  }
}

std::string font_base_name(const PdfiumApi& api, FPDF_FONT font) {
  if (!font) return {};
  const auto bytes = read_engine_bytes([&](void* buffer, unsigned long length) {
    return static_cast<unsigned long>(api.FPDFFont_GetBaseFontName(font, static_cast<char*>(buffer), length));
  });
  std::string name(bytes.begin(), bytes.end());
  while (!name.empty() && name.back() == '\0') name.pop_back();
  if (!text::is_valid_utf8(name)) return {};
  return name;
}

std::string without_subset_prefix(std::string name) {
  // For example "ABCDEF+Arial" becomes "Arial", while "abcdef+Arial" and "ABCDEF+" stay as given.
  if (name.size() < 8 || name[6] != '+') return name;
  const bool capitals =
      std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
  if (capitals) name.erase(0, 7);
  return name;
}

}  // namespace tavorin::pdf
