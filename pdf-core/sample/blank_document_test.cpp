/*
 * Checks the written media box, the object count, and that the result opens as one empty page of
 * the asked size.
 */
#include "sample/blank_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "testing/document_probe.h"

namespace tavorin::pdf {
namespace {

std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(BlankDocument, MediaBoxIsClampedAndWrittenWithTwoDecimals) {
  struct Case {
    float width, height;
    std::string_view box;
  };
  // 595.2756 prints as 595.28 under the two-decimal format; infinity clamps to 14400.
  const Case cases[] = {
      {595, 842, "[0 0 595.00 842.00]"},
      {0, 20000, "[0 0 3.00 14400.00]"},
      {-5, 3, "[0 0 3.00 3.00]"},
      {595.2756f, 841.8898f, "[0 0 595.28 841.89]"},
      {std::numeric_limits<float>::infinity(), 1, "[0 0 14400.00 3.00]"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(as_text(blank_document(c.width, c.height)).find(c.box), std::string::npos) << c.box;
  }
}

// The content stream, page, catalog and page tree make four objects; the table's five entries add
// the free entry 0.
TEST(BlankDocument, HasFourObjectsAndFiveCrossReferenceEntries) {
  const std::string out = as_text(blank_document(300, 400));
  EXPECT_NE(out.find("4 0 obj"), std::string::npos);
  EXPECT_EQ(out.find("5 0 obj"), std::string::npos);
  EXPECT_NE(out.find("xref\n0 5\n"), std::string::npos);
}

TEST(BlankDocument, OpensAsOneEmptyPageOfTheAskedSize) {
  // Parses the bytes through the testing probe, so the page size is read back rather than searched
  // for as text.
  auto document = testing::open_pdf_bytes(blank_document(300, 400));
  auto summary = document_summary(*document);
  ASSERT_TRUE(summary.has_value()) << summary.error().display();
  ASSERT_EQ(summary->page_count, 1u);
  EXPECT_FLOAT_EQ(summary->pages[0].width_pt, 300);
  EXPECT_FLOAT_EQ(summary->pages[0].height_pt, 400);
  EXPECT_EQ(testing::page_text(*document, 0), "");
}

}  // namespace
}  // namespace tavorin::pdf
