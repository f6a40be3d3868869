// What tests of covers look at in a saved file: the words pdftotext reads
// on a page, where a word lies as the engine measures it, and how far two
// renderings of a page differ outside a cover.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geometry/pdf_rect.h"
#include "plan/edit_plan.h"
#include "testing/peer_readers.h"

namespace tavorin::testing {

struct PageFrame {
  float width = 0, height = 0;
};

// Words of page `page` (from 0) as pdftotext reads them, counted.
std::map<std::string, int> page_words(const std::filesystem::path& pdf, int page);

// The box of the `occurrence`th (from 0) whole-word match of `word` on the
// page, as the engine measures its characters, and the page's size.
std::pair<pdf::PdfRect, PageFrame> word_box(const std::filesystem::path& pdf, int page,
                                            const std::string& word, int occurrence);

// A white cover over `rect` (points) of page `page` of the plan, whose
// size is `frame`.
pdf::Markup white_cover(const pdf::PdfRect& rect, const PageFrame& frame, std::uint64_t page);

// Pixels of `a` outside `skipped` (page points, y up) grown by `margin`
// pixels that no pixel of `b` within one pixel of them matches: what
// differs beyond the glyph caches of the renderers, which rasterize a glyph
// at the sub-pixel offset of its first use on the page. -1 for images of
// different sizes.
int differing_outside(const RgbImage& a, const RgbImage& b, const PageFrame& frame,
                      const pdf::PdfRect& skipped, int margin);

// Each word pdftotext reads on page `page` with its box (points, to the
// hundredth), in reading order.
std::vector<std::string> placed_words(const std::filesystem::path& pdf, int page);

}  // namespace tavorin::testing
