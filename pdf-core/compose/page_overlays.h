// Page numbers, marks and stamps drawn over pages in one piece per page.
//
// The engine's page-content writer walks every object of the document each
// time it writes one page, so a step that touches every page of a long
// document takes time in the square of its pages. Overlays collect what such
// a step draws (rectangles, Helvetica text, pictures) with its final
// geometry, and are then either drawn by the engine (a page written once)
// or, for pages where nothing drawn later must lie above them, written into
// the saved file as an
// incremental update: one new content stream per page drawn over the page's
// own, one shared font, one graphics state per opacity and one image per
// picture however many pages show it. The update takes time in proportion
// to the pages it touches.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "compose/cover_rewrites.h"
#include "compose/save_progress.h"
#include "document/owned_document.h"
#include "engine/handles.h"
#include "errors/core_error.h"
#include "fonts/font_facts.h"
#include "geometry/matrix.h"
#include "geometry/pdf_rect.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

struct OverlayRectangle {
  PdfRect rect;  // unturned page space
  RgbColor color;
  std::uint8_t alpha = 255;
  bool cover = false;  // a cover's box: it hides content and is none itself
};

// A font for overlay text Helvetica cannot show: a cut of an installed
// font, embedded into the saved file once however many pages show it.
struct OverlayFont {
  std::vector<std::uint8_t> file;  // the cut: a TrueType font whose glyphs keep their numbers
  fonts::FontFacts facts;
  std::map<std::uint16_t, float> widths;         // glyph -> its advance as the engine measures it, 1/1000 em
  std::map<std::uint16_t, char32_t> characters;  // glyph -> the character it shows
};

struct OverlayText {
  std::u16string text;  // what the engine is given
  std::string codes;  // the same as Helvetica's single-byte codes, or `font`'s glyph numbers (two bytes each)
  float size_pt = 10;
  RgbColor color;
  EngineMatrix matrix{1, 0, 0, 1, 0, 0};
  PdfRect box;                              // as the engine measures the placed text
  std::shared_ptr<const OverlayFont> font;  // null: Helvetica
};

// RGBA pixels, rows from the top.
struct OverlayPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// A picture drawn in the unit square mapped by `matrix`; pages showing the
// same picture share it.
struct OverlayImage {
  std::shared_ptr<const OverlayPicture> picture;
  EngineMatrix matrix{1, 0, 0, 1, 0, 0};
};

// The bytes of `text` in Helvetica's encoding (WinAnsi), or nothing when it
// holds a character outside printable ASCII and Latin-1.
std::optional<std::string> helvetica_bytes(std::u16string_view text);

// A path object filling the rectangle, not yet on a page.
std::expected<PageObjectPtr, CoreError> filled_rectangle(const PdfiumApi& api, const OverlayRectangle& shape);

class PageOverlays {
 public:
  void add(std::uint32_t page, OverlayRectangle rectangle);
  void add(std::uint32_t page, OverlayText text);
  void add(std::uint32_t page, OverlayImage image);
  bool empty() const { return pages_.empty(); }
  // Moves the overlays of `page` (if any) into `other`.
  void move_page_to(std::uint32_t page, PageOverlays& other);
  // Drops the rectangles of `page` lying wholly within `rect` (edges
  // included), as a cover removes such objects from the page.
  void drop_rectangles_within(std::uint32_t page, const PdfRect& rect);
  // The box of each overlay of `page` as the engine measures the object
  // that draws it; covers' boxes, which only hide, are not among them.
  std::vector<PdfRect> boxes(std::uint32_t page) const;

  // Draws every overlay with the engine, each page written once. Call with
  // the PDFium lock held.
  std::expected<void, CoreError> draw(const PdfiumLock& lock, LoadedDocument& document) const;

  // What appending did: `written`, or `bytes` untouched because the file is
  // not laid out as this writer reads it (an encrypted file, a
  // cross-reference stream, a page tree it cannot follow), or because the
  // content of some covered pages cannot be written here (those pages).
  struct Appended {
    bool written = false;
    std::set<std::uint32_t> unwritten_covers;
  };

  // Appends the overlays to `bytes`, a file the engine saved with
  // `page_count` pages, as an incremental update, with the content of the
  // pages `covers` (null: none) cleared written again.
  // `counter`, when given, is told each page as its overlays are written
  // (its plan position + 1).
  Appended append_to(std::vector<std::uint8_t>& bytes, std::uint64_t page_count, const CoverRewrites* covers,
                     SaveCounter* counter = nullptr) const;
  bool append_to(std::vector<std::uint8_t>& bytes, std::uint64_t page_count) const {
    return append_to(bytes, page_count, nullptr).written;
  }

 private:
  using Item = std::variant<OverlayRectangle, OverlayText, OverlayImage>;
  class Update;
  std::map<std::uint32_t, std::vector<Item>> pages_;
};

}  // namespace tavorin::pdf
