/*
 * Checks SearchablePage::box_around against PDFium on the first page of three real fixtures. For
 * runs of 1 to 12 characters, starting at every third character, it builds the union of the
 * engine's FPDFText_GetRect rectangles and requires box_around to return exactly that rectangle.
 */
#include "search/searchable_page.h"

#include <gtest/gtest.h>

#include "engine/handles.h"
#include "testing/open_documents.h"

namespace tavorin::pdf {
namespace {

// The box around a run of characters is the union of the engine's own
// rectangles around it, for every run of 1 to 12 characters of real pages
// (text objects, spaces the engine generates, line breaks).
TEST(SearchablePage, TheBoxAroundARunIsTheUnionOfTheEnginesRectangles) {
  for (const char* fixture : {"pdflatex-4-pages.pdf", "habibi-rotated.pdf", "libreoffice-form.pdf"}) {
    auto document = testing::open_fixture(fixture);
    ASSERT_TRUE(document) << fixture;
    // The lock is held for the whole loop, since open_page and read_searchable_page both run
    // engine calls under it.
    PdfiumLock lock;
    const PdfiumApi& api = document->loaded().api();
    auto page = open_page(lock, document->loaded(), 0);
    ASSERT_TRUE(page.has_value());
    TextPagePtr text_page = load_text_page(api, page->get());
    const SearchablePage read = read_searchable_page(api, page->get(), text_page.get());
    const int count = api.FPDFText_CountChars(text_page.get());
    ASSERT_GT(count, 20) << fixture;
    ASSERT_EQ(read.shown.size(), static_cast<std::size_t>(count));
    // Starts step by 3 and lengths stop at the page end; with count 22, for example, first 21 is
    // tested only with length 1.
    for (int first = 0; first < count; first += 3) {
      for (int length = 1; length <= 12 && first + length <= count; ++length) {
        std::optional<PdfRect> united;
        const int rects = api.FPDFText_CountRects(text_page.get(), first, length);
        for (int k = 0; k < rects; ++k) {
          double l = 0, t = 0, r = 0, b = 0;
          // GetRect answers left, top, right, bottom, unlike GetCharBox, while rect_between takes
          // left, bottom, right, top.
          ASSERT_TRUE(api.FPDFText_GetRect(text_page.get(), k, &l, &t, &r, &b));
          const PdfRect piece = rect_between(static_cast<float>(l), static_cast<float>(b),
                                             static_cast<float>(r), static_cast<float>(t));
          united = united
                       ? PdfRect{std::min(united->left, piece.left), std::min(united->bottom, piece.bottom),
                                 std::max(united->right, piece.right), std::max(united->top, piece.top)}
                       : piece;
        }
        // A run the engine gives no rectangle for has no union to compare, so it fails here.
        ASSERT_TRUE(united.has_value());
        ASSERT_EQ(read.box_around(static_cast<std::size_t>(first), static_cast<std::size_t>(length)), *united)
            << fixture << " characters " << first << " + " << length;
      }
    }
  }
}

}  // namespace
}  // namespace tavorin::pdf
