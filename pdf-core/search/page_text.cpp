#include "search/page_text.h"

#include <algorithm>

#include "document/page_access.h"
#include "engine/handles.h"
#include "search/control_chars.h"
#include "search/page_characters.h"
#include "text/code_points.h"
#include "text/unicode.h"

namespace tavorin::pdf {

std::expected<std::vector<TextPiece>, CoreError> extract_page_text(const OwnedDocument& owned,
                                                                   std::uint32_t page_index) {
  PdfiumLock lock;
  const LoadedDocument& document = owned.loaded();
  const PdfiumApi& api = document.api();
  auto page = open_page(lock, document, page_index);
  if (!page) return std::unexpected(missing_page_error(page.error(), page_index, page_count(lock, document)));
  TextPagePtr text_page = load_text_page(api, page->get());
  if (!text_page) return std::vector<TextPiece>{};
  const PageOrigin origin = page_origin(api, page->get());

  const PageCharacters characters = PageCharacters::read(api, text_page.get());
  const int rect_count = api.FPDFText_CountRects(text_page.get(), 0, static_cast<int>(characters.size()));

  std::vector<TextPiece> pieces;
  std::vector<TextUnit> units;
  std::u32string code_points;
  std::vector<int> indices;
  for (int r = 0; r < rect_count && pieces.size() < kMaxTextPieces; ++r) {
    double l = 0, t = 0, rt = 0, b = 0;
    if (!api.FPDFText_GetRect(text_page.get(), r, &l, &t, &rt, &b)) break;
    const PdfRect rect = rect_between(static_cast<float>(l), static_cast<float>(b), static_cast<float>(rt),
                                      static_cast<float>(t));
    if (!characters.text_in_rect(rect, units) || units.empty()) continue;

    code_points.clear();
    indices.clear();
    bool has_control = false;
    for (const TextUnit& unit : units) {
      code_points.push_back(unit.code);
      indices.push_back(unit.char_index);
      has_control = has_control || text::is_control_char(unit.code);
    }
    if (has_control) code_points = normalize_control_chars(api, text_page.get(), code_points, indices);
    std::string text = text::encode_utf8(code_points);
    if (text::is_blank(text)) continue;
    pieces.push_back(TextPiece{std::move(text), rect.left - origin.x, rect.bottom - origin.y,
                               rect.right - rect.left, rect.top - rect.bottom});
  }
  return pieces;
}

}  // namespace tavorin::pdf
