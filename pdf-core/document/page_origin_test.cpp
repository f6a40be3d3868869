/*
 * Checks page_origin on pages built from raw PDF objects, varying only the CropBox; the empty case
 * shows the built page's media box starting at (0, 0).
 */
#include <gtest/gtest.h>

#include "document/page_access.h"
#include "testing/open_documents.h"
#include "testing/pdf_builder.h"

namespace tavorin::pdf {
namespace {

TEST(PageOrigin, LargerLowerLeftOfMediaAndCropBox) {
  struct Case {
    std::string extra;
    float x, y;
  };
  // Each axis takes the larger value, so reversed crop corners give (50, 20), and a crop starting
  // at (-10, -10) gives way to the media box's 0.
  const Case cases[] = {
      {"", 0, 0},
      {"/CropBox [0 36 612 792]", 0, 36},
      {"/CropBox [612 792 50 20]", 50, 20},  // corners given the other way round
      {"/CropBox [-10 -10 600 700]", 0, 0},  // the media box starts further in
  };
  for (const Case& c : cases) {
    testing::PdfBuilder pdf;
    testing::BuiltPage page;
    page.extra = c.extra;
    const auto tree = testing::add_page_tree(pdf, {page});
    auto document = testing::open_built_pdf(pdf.finish(tree.catalog));
    ASSERT_TRUE(document);
    PdfiumLock lock;
    auto opened = open_page(lock, document->loaded(), 0);
    ASSERT_TRUE(opened.has_value());
    const PageOrigin origin = page_origin(document->loaded().api(), opened->get());
    EXPECT_EQ(origin.x, c.x) << c.extra;
    EXPECT_EQ(origin.y, c.y) << c.extra;
  }
}

}  // namespace
}  // namespace tavorin::pdf
