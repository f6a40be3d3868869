/*
 * Tests list_page_links on a built page that mixes links with other annotations, and on real
 * documents. The tests check which targets survive, in what order, where their rectangles land,
 * the link cap and the page range.
 */
#include "navigation/page_links.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/open_documents.h"
#include "testing/pdf_builder.h"

namespace tavorin::pdf {
namespace {

using testing::BuiltPage;
using testing::PdfBuilder;

std::string link(std::string_view rect, std::string_view extra) {
  return fmt::format("<< /Type /Annot /Subtype /Link /Rect [{}] {} >>", rect, extra);
}

TEST(PageLinks, EveryKindOfTargetInAnnotationOrder) {
  PdfBuilder pdf;
  // Destinations name page objects, which exist once the tree is built:
  // the three pages are the builder's objects 5, 6 and 7.
  const auto dest = [](int page) { return fmt::format("[{} 0 R /Fit]", 5 + page); };
  BuiltPage first;
  // The crop box moves the origin to y 36, so each expected y below is the Rect bottom minus 36,
  // e.g. 136 becomes 100.
  first.extra = "/CropBox [0 36 612 792]";
  first.annotations = {
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (b) /Rect [0 0 10 10] >>",
      link("10 136 110 156", "/A << /S /URI /URI (  https://example.org/a  ) >>"),
      "<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /Contents (note) >>",
      link("300 400 200 350", fmt::format("/A << /S /GoTo /D {} >>", dest(1))),
      link("0 0 5 5", "/A << /S /JavaScript /JS (app.alert\\(1\\)) >>"),
      link("0 0 5 5", "/A << /S /Launch /F (calc.exe) >>"),
      link("1 2 3 4", fmt::format("/A << /S /URI /URI (   ) >> /Dest {}", dest(2))),
      link("5 6 7 8", fmt::format("/A << /S /GoTo /D (nowhere) >> /Dest {}", dest(0))),
      link("0 0 5 5", "/A << /S /URI /URI (   ) >>"),
      link("9 9 19 19", fmt::format("/Dest {}", dest(2))),
      "<< /Type /Annot /Subtype /Link /A << /S /URI /URI (https://no.rect) >> >>",
  };
  const auto tree = testing::add_page_tree(pdf, {first, {}, {}});
  ASSERT_EQ(tree.page_numbers, (std::vector<int>{5, 6, 7}));
  auto document = testing::open_built_pdf(pdf.finish(tree.catalog));
  ASSERT_TRUE(document);

  auto links = list_page_links(*document, 0);
  ASSERT_TRUE(links.has_value()) << links.error().display();
  // Five annotations are missing from the list. The Widget and Text annotations are not links. The
  // JavaScript, Launch and blank-URI links have no /Dest to fall back on. The other blank URI and
  // the unresolvable GoTo fall back to their /Dest pages, 2 and 0.
  const std::vector<PageLink> expected = {
      {10, 100, 100, 20, UriTarget{"  https://example.org/a  "}},
      {200, 314, 100, 50, PageTarget{1}},
      {1, -34, 2, 2, PageTarget{2}},
      {5, -30, 2, 2, PageTarget{0}},
      {9, -27, 10, 10, PageTarget{2}},
      // The engine reads a missing rectangle as an empty one at the corner.
      {0, -36, 0, 0, UriTarget{"https://no.rect"}},
  };
  EXPECT_EQ(*links, expected);
  // Page 1 has no annotations, so it gives an empty list, not an error.
  EXPECT_TRUE(list_page_links(*document, 1)->empty());
}

TEST(PageLinks, AtMostTwoThousandLinksAPage) {
  PdfBuilder pdf;
  BuiltPage page;
  for (int i = 0; i < 2500; ++i) {
    page.annotations.push_back(link("0 0 10 10", fmt::format("/A << /S /URI /URI (https://e.org/{}) >>", i)));
  }
  const auto tree = testing::add_page_tree(pdf, {page});
  auto document = testing::open_built_pdf(pdf.finish(tree.catalog));
  ASSERT_TRUE(document);
  auto links = list_page_links(*document, 0);
  ASSERT_TRUE(links.has_value());
  ASSERT_EQ(links->size(), kMaxPageLinks);
  // Results follow annotation order, so the 2000 kept are numbers 0 to 1999 and the last 500 are
  // cut.
  EXPECT_EQ(std::get<UriTarget>(links->back().target).uri, "https://e.org/1999");
}

TEST(PageLinks, RealDocumentLinksToTheWeb) {
  auto document = testing::open_fixture("libre-office-link.pdf");
  ASSERT_TRUE(document);
  auto links = list_page_links(*document, 0);
  ASSERT_TRUE(links.has_value());
  ASSERT_EQ(links->size(), 1u);
  EXPECT_EQ(std::get<UriTarget>(links->front().target).uri, "https://martin-thoma.com/");
  // For the single web link, only its size is checked, not its position.
  EXPECT_GT(links->front().width, 0);
  EXPECT_GT(links->front().height, 0);
}

TEST(PageLinks, PagesPastTheEndAreRefused) {
  auto document = testing::open_fixture("pdflatex-4-pages.pdf");
  ASSERT_TRUE(document);
  // Index 3 is the last of four pages. Both 4 and the largest uint32 are refused, with the page
  // count in the error.
  EXPECT_TRUE(list_page_links(*document, 3).has_value());
  for (std::uint32_t index : {4u, 4294967295u}) {
    auto links = list_page_links(*document, index);
    ASSERT_FALSE(links.has_value());
    EXPECT_EQ(links.error(), CoreError::no_such_page(index, 4));
  }
}

}  // namespace
}  // namespace tavorin::pdf
