/*
 * Builds a page's text pieces by walking the engine's rectangles in order through PageRects and
 * taking them in batches. For each batch, only the character boxes overlapping the batch's
 * bounding region are filed into PageCharacters, which then gives each rectangle's text. Control
 * characters are cleaned only where present and blank texts are skipped. Glyph spans and piece
 * rectangles are shifted by the page origin. Everything runs under the one PdfiumLock taken at the
 * top.
 */
#include "search/page_text.h"

#include <algorithm>
#include <optional>

#include "document/page_access.h"
#include "engine/handles.h"
#include "search/control_chars.h"
#include "search/page_characters.h"
#include "search/page_rects.h"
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
  // A page with no text layer answers an empty list rather than an error.
  if (!text_page) return std::vector<TextPiece>{};
  const PageOrigin origin = page_origin(api, page->get());

  // Codes are read for the whole page up front, but boxes wait for file_boxes per batch, so a page
  // cut off at kMaxTextPieces is not filed beyond the rectangles it reached.
  PageCharacters characters = PageCharacters::read_codes(api, text_page.get());
  PageRects rects(api, text_page.get(), static_cast<int>(characters.size()));

  std::vector<TextPiece> pieces;
  std::vector<TextUnit> units;
  std::u32string code_points;
  std::vector<int> indices;
  std::vector<PdfRect> batch;
  // The rectangles go in batches, the characters near each batch filed for
  // it; a batch after the first (only when blank rectangles left pieces
  // missing) is twice the one before, so the page is filed a few times at
  // most however many blank rectangles it has.
  int next_rect = 0;
  std::size_t batch_size = kMaxTextPieces;
  while (pieces.size() < kMaxTextPieces) {
    batch.clear();
    while (batch.size() < batch_size) {
      const std::optional<PdfRect> rect = rects.at(next_rect);
      if (!rect) break;
      ++next_rect;
      batch.push_back(*rect);
    }
    if (batch.empty()) break;
    // The region is the union of the batch's rectangles, so every rectangle of the batch lies
    // inside what file_boxes files, which is where text_in_rect answers exactly.
    PdfRect region = batch.front();
    for (const PdfRect& rect : batch) {
      region = PdfRect{std::min(region.left, rect.left), std::min(region.bottom, rect.bottom),
                       std::max(region.right, rect.right), std::max(region.top, rect.top)};
    }
    characters.file_boxes(api, text_page.get(), region);
    batch_size *= 2;

    for (const PdfRect& rect : batch) {
      if (pieces.size() >= kMaxTextPieces) break;
      // A false answer (a code that cannot become valid UTF-16) drops the rectangle just like an
      // empty one.
      if (!characters.text_in_rect(rect, units) || units.empty()) continue;

      code_points.clear();
      indices.clear();
      bool has_control = false;
      for (const TextUnit& unit : units) {
        code_points.push_back(unit.code);
        indices.push_back(unit.char_index);
        has_control = has_control || text::is_control_char(unit.code);
      }
      // The engine is consulted for cleaning only when some unit is a control character, so
      // ordinary text skips that call.
      if (has_control) code_points = normalize_control_chars(api, text_page.get(), code_points, indices);
      std::string text = text::encode_utf8(code_points);
      if (text::is_blank(text)) continue;
      std::vector<std::optional<GlyphSpan>> glyphs;
      glyphs.reserve(units.size());
      for (const TextUnit& unit : units) {
        if (unit.box)
          glyphs.push_back(GlyphSpan{unit.box->left - origin.x, unit.box->right - origin.x});
        else
          glyphs.push_back(std::nullopt);
      }
      pieces.push_back(TextPiece{std::move(text), rect.left - origin.x, rect.bottom - origin.y,
                                 rect.right - rect.left, rect.top - rect.bottom, std::move(glyphs)});
    }
  }
  return pieces;
}

}  // namespace tavorin::pdf
