#include "fonts/text_object_walk.h"

#include <algorithm>

#include "engine/engine_text.h"
#include "engine/handles.h"
#include "text/utf8.h"

namespace tavorin::pdf {

namespace {
constexpr int kTextObjectType = 1;
}  // namespace

void for_each_text_object(const PdfiumLock&, const LoadedDocument& document, std::uint32_t max_pages,
                          const std::function<void(FPDF_PAGE, FPDF_PAGEOBJECT)>& visit) {
  const PdfiumApi& api = document.api();
  const auto page_count = static_cast<std::uint32_t>(api.FPDF_GetPageCount(document.handle()));
  const std::uint32_t pages = std::min(page_count, max_pages);
  for (std::uint32_t index = 0; index < pages; ++index) {
    const PagePtr page(api.FPDF_LoadPage(document.handle(), static_cast<int>(index)), PageCloser{&api});
    if (!page) continue;
    for (int i = 0;; ++i) {
      FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page.get(), i);
      if (!object) break;
      if (api.FPDFPageObj_GetType(object) == kTextObjectType) visit(page.get(), object);
    }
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
  if (name.size() < 8 || name[6] != '+') return name;
  const bool capitals =
      std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
  if (capitals) name.erase(0, 7);
  return name;
}

}  // namespace tavorin::pdf
