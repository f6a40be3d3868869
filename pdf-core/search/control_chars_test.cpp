#include "search/control_chars.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "document/page_access.h"
#include "engine/handles.h"
#include "testing/open_documents.h"
#include "testing/pdf_builder.h"

namespace tavorin::pdf {
namespace {

// Page text "A A": the first character draws a glyph, the second is a space
// with nothing to draw, both reported as control characters by the font's map.
TEST(NormalizeControlChars, GlyphsBecomeReplacementEmptyOnesSpaces) {
  testing::PdfBuilder pdf;
  testing::BuiltPage page;
  page.content = "BT /F2 12 Tf 72 700 Td (A A) Tj ET\n";
  const auto tree =
      testing::add_page_tree(pdf, {page}, "", testing::to_unicode_cmap({{'A', 0x09}, {' ', 0x1F}}));
  auto document = testing::open_built_pdf(pdf.finish(tree.catalog));
  ASSERT_TRUE(document);
  PdfiumLock lock;
  const PdfiumApi& api = document->loaded().api();
  auto opened = open_page(lock, document->loaded(), 0);
  ASSERT_TRUE(opened.has_value());
  TextPagePtr text_page = load_text_page(api, opened->get());
  ASSERT_TRUE(text_page);
  ASSERT_EQ(api.FPDFText_CountChars(text_page.get()), 3);

  struct Case {
    std::u32string text;
    std::vector<int> indices;
    std::u32string expected;
  };
  const Case cases[] = {
      {U"\t\x1F\t", {0, 1, 2}, U"\uFFFD \uFFFD"},
      {U"x\t\x7F", {0, 0, 0}, U"x\uFFFD\uFFFD"},
      {U"\t\t", {0}, U"\uFFFD "},     // past the end of the list: no glyph
      {U"\tok", {-1, 0, 0}, U" ok"},  // no character behind it
      {U"\t", {99}, U" "},            // not a character of the page
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_control_chars(api, text_page.get(), c.text, c.indices), c.expected);
  }
}

}  // namespace
}  // namespace tavorin::pdf
