/*
 * Checks page_rotations against generated documents. Answers follow the asked indices, repeats
 * included. A turn that is not a quarter turn reads 0, and a negative turn is read as the engine's
 * equivalent. A page drawn by the renderer reports its rotation in the next document summary. A
 * page that cannot load reads 0, and an index past the end fails the whole call with NoSuchPage.
 * Each test writes a PDF into a temporary folder and opens it with open_document_file before
 * asking.
 */
#include "document/page_rotations.h"

#include <gtest/gtest.h>

#include "document/open_file.h"
#include "render/page_render.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

using testing::make_pdf;
using testing::TempDir;
using testing::TestPage;
using testing::write_file;

TEST(PageRotations, ReadsEachAskedPageInTheOrderAsked) {
  TempDir dir;
  write_file(dir / "pages.pdf",
             make_pdf({TestPage{.rotate = 90}, TestPage{.rotate = 270}, TestPage{.rotate = 45},
                       TestPage{.rotate = 180}, TestPage{.rotate = -90}}));
  auto opened = open_document_file((dir / "pages.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened.has_value()) << opened.error().display();
  // The order is shuffled and index 0 is asked twice, so the answer is per asked position. Page 3
  // (180) comes first, page 0 (90) appears twice, and page 4 (-90, read as 270) comes last.
  const std::vector<std::uint32_t> asked{3, 0, 2, 1, 0, 4};
  auto rotations = page_rotations(*opened->document, asked);
  ASSERT_TRUE(rotations.has_value()) << rotations.error().display();
  // 45 is not a quarter turn and reads 0; -90 is the engine's 270.
  EXPECT_EQ(*rotations, (std::vector<std::uint32_t>{180, 90, 0, 270, 90, 270}));
  // Asked again (now known without a load), the answer is the same.
  EXPECT_EQ(page_rotations(*opened->document, asked).value(), *rotations);
  // An empty span asks for nothing and answers an empty vector rather than an error.
  EXPECT_TRUE(page_rotations(*opened->document, {}).value().empty());
}

TEST(PageRotations, ADrawnPageIsKnownToTheNextSummary) {
  TempDir dir;
  write_file(dir / "pages.pdf", make_pdf({TestPage{}, TestPage{.rotate = 90}}));
  auto opened = open_document_file((dir / "pages.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened.has_value()) << opened.error().display();
  // Rendering loads page 1 only. The summary then reports a rotation for page 1, while page 0,
  // never loaded, reports none.
  ASSERT_TRUE(render_page_bitmap(*opened->document, 1, WidthRequest{.width = 50}).has_value());
  auto summary = document_summary(*opened->document);
  ASSERT_TRUE(summary.has_value());
  EXPECT_FALSE(summary->pages[0].rotation_deg.has_value());
  EXPECT_EQ(summary->pages[1].rotation_deg, 90u);
}

TEST(PageRotations, APageThatCannotLoadReadsZeroAndAnIndexPastTheEndIsNoSuchPage) {
  TempDir dir;
  // The Kids array names object 99, which the document never defines, so page 1 cannot load. The
  // /Rotate 90 sits on the page tree, not on page 0 itself.
  write_file(dir / "broken.pdf", testing::assemble_pdf({
                                     "<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R 99 0 R] /Count 2 /Rotate 90 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>",
                                 }));
  auto opened = open_document_file((dir / "broken.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened.has_value()) << opened.error().display();
  // The first page inherits its turn from the page tree.
  EXPECT_EQ(page_rotations(*opened->document, std::vector<std::uint32_t>{0, 1}).value(),
            (std::vector<std::uint32_t>{90, 0}));
  // With a page count of 2, index 2 is the first past the end. The valid index 0 beside it does
  // not rescue the call; the whole call fails.
  auto past = page_rotations(*opened->document, std::vector<std::uint32_t>{0, 2});
  ASSERT_FALSE(past.has_value());
  EXPECT_EQ(past.error().kind(), CoreErrorKind::NoSuchPage) << past.error().display();
}

}  // namespace
}  // namespace tavorin::pdf
