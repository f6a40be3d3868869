// The two lists of a document's fonts: names with their embedded flag, and
// the characters each font is used for.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "document/owned_document.h"
#include "fonts/document_fonts.h"
#include "fonts/font_repertoire.h"
#include "testing/open_documents.h"
#include "testing/pdf_builder.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

constexpr const char* kEmbeddedFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Fonts and pages of a test document; the catalog and page tree are written
// by `pdf`.
struct Builder {
  testing::PdfBuilder builder;
  int catalog = builder.reserve();
  int tree = builder.reserve();
  std::vector<int> pages;

  int add(std::string body) { return builder.add(std::move(body)); }
  int type1(const std::string& base_font) {
    return add("<< /Type /Font /Subtype /Type1 /BaseFont /" + base_font + " /Encoding /WinAnsiEncoding >>");
  }
  int embedded_truetype(const std::string& base_font) {
    const int file = builder.add_stream(testing::read_file(kEmbeddedFontFile));
    const int descriptor = add(fmt::format(
        "<< /Type /FontDescriptor /FontName /{} /Flags 32 /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 "
        "/Ascent 928 /Descent -236 /CapHeight 700 /StemV 80 /FontFile2 {} 0 R >>",
        base_font, file));
    return add(
        fmt::format("<< /Type /Font /Subtype /TrueType /BaseFont /{} /Encoding /WinAnsiEncoding "
                    "/FontDescriptor {} 0 R >>",
                    base_font, descriptor));
  }
  // fonts: pairs of resource name and object; content: the page's stream.
  void page(const std::vector<std::pair<std::string, int>>& fonts, const std::string& content,
            const std::string& more_resources = "") {
    std::string font_dict;
    for (const auto& [name, object] : fonts) font_dict += fmt::format("/{} {} 0 R ", name, object);
    const int content_id = builder.add_stream(content);
    pages.push_back(add(fmt::format(
        "<< /Type /Page /Parent {} 0 R /MediaBox [0 0 300 300] /Resources << /Font << {} >> {} >> "
        "/Contents {} 0 R >>",
        tree, font_dict, more_resources, content_id)));
  }
  std::string pdf() {
    std::string kids;
    for (int p : pages) kids += fmt::format("{} 0 R ", p);
    builder.set(catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", tree));
    builder.set(tree, fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages.size()));
    return builder.finish(catalog);
  }
};

// One text object on a line of its own, so the engine's text page adds no
// space between objects.
std::string text(const std::string& font, const std::string& shown) {
  static int line = 0;
  line = (line + 1) % 10;
  return fmt::format("BT /{} 12 Tf 10 {} Td ({}) Tj ET\n", font, 20 + 25 * line, shown);
}

// A font whose codes 1-4 stand for a tab, U+007F, U+00A0 and U+0080.
constexpr const char* kControlsToUnicode =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Controls def "
    "/CMapType 2 def 1 begincodespacerange <00> <FF> endcodespacerange 4 beginbfchar "
    "<01> <0009> <02> <007F> <03> <00A0> <04> <0080> endbfchar endcmap "
    "CMapName currentdict /CMap defineresource pop end end";

// Five pages: two subsets of one face (the engine itself answers embedded
// TrueType subsets without their prefix), a standard font, a name met first
// without and then with an embedded file, a font without a name, text only
// inside a form XObject, and names that order by bytes.
std::unique_ptr<OwnedDocument> font_document() {
  Builder b;
  const int helvetica = b.type1("Helvetica");
  const int subset1 = b.embedded_truetype("ABCDEF+DejaVuSans");
  const int same_plain = b.type1("Same");
  const int same_embedded = b.embedded_truetype("Same");
  const int subset2 = b.embedded_truetype("GHIJKL+DejaVuSans");
  const int nameless = b.add("<< /Type /Font /Subtype /Type1 /Encoding /WinAnsiEncoding >>");
  const int in_form = b.type1("OnlyInForm");
  const int lower = b.type1("zapfy");
  const int controls_map = b.builder.add_stream(kControlsToUnicode);
  const int controls = b.add(fmt::format(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Controls /Encoding /WinAnsiEncoding /ToUnicode {} 0 R >>",
      controls_map));
  const int type1_subset = b.type1("QWERTY+Courier");
  const int short_prefix = b.type1("ABCDEF+");
  const int small_letter = b.type1("AbCDEF+Arial");
  const int form = b.builder.add_stream(
      text("F1", "inside"),
      fmt::format("/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Resources << /Font << /F1 {} 0 R >> >>",
                  in_form));

  b.page({{"F1", helvetica}, {"F2", subset1}}, text("F1", "Hello, Hello") + text("F2", "abc"));
  b.page({{"F1", same_plain}, {"F2", same_embedded}}, text("F1", "s") + text("F2", "t"));
  b.page({{"F1", helvetica}, {"F2", subset2}, {"F3", nameless}, {"F4", controls}},
         text("F1", "H") + text("F2", "cde") + text("F3", "xyz") + text("F4", "\\001\\002\\003\\004a"));
  b.page({}, "/X1 Do\n", fmt::format("/XObject << /X1 {} 0 R >>", form));
  b.page({{"F1", lower}, {"F2", short_prefix}, {"F3", small_letter}, {"F4", type1_subset}},
         text("F1", "A") + text("F2", "p") + text("F3", "q") + text("F4", "r"));

  return testing::open_built_pdf(b.pdf());
}

TEST(DocumentFonts, DistinctNamesInByteOrderWithTheFirstEmbeddedFlag) {
  auto document = font_document();
  ASSERT_TRUE(document);
  EXPECT_EQ(list_document_fonts(*document, 50), (std::vector<DocumentFont>{{"ABCDEF+", false},
                                                                           {"AbCDEF+Arial", false},
                                                                           {"Controls", false},
                                                                           {"DejaVuSans", true},
                                                                           {"Helvetica", false},
                                                                           {"QWERTY+Courier", false},
                                                                           {"Same", false},
                                                                           {"zapfy", false}}));
}

TEST(DocumentFonts, ReadsOnlyTheFirstPagesAsked) {
  auto document = font_document();
  ASSERT_TRUE(document);
  EXPECT_TRUE(list_document_fonts(*document, 0).empty());
  EXPECT_EQ(list_document_fonts(*document, 1),
            (std::vector<DocumentFont>{{"DejaVuSans", true}, {"Helvetica", false}}));
}

TEST(FontRepertoire, CharactersPerFontWithoutSubsetPrefixes) {
  auto document = font_document();
  ASSERT_TRUE(document);
  EXPECT_EQ(collect_font_repertoire(*document, 50), (FontRepertoire{{"", "xyz"},
                                                                    {"ABCDEF+", "p"},
                                                                    {"AbCDEF+Arial", "q"},
                                                                    {"Controls", "a\u0080\u00A0"},
                                                                    {"Courier", "r"},
                                                                    {"DejaVuSans", "abcde"},
                                                                    {"Helvetica", " ,Helo"},
                                                                    {"Same", "st"},
                                                                    {"zapfy", "A"}}));
}

TEST(FontRepertoire, ReadsOnlyTheFirstPagesAsked) {
  auto document = font_document();
  ASSERT_TRUE(document);
  EXPECT_TRUE(collect_font_repertoire(*document, 0).empty());
  EXPECT_EQ(collect_font_repertoire(*document, 1),
            (FontRepertoire{{"DejaVuSans", "abc"}, {"Helvetica", " ,Helo"}}));
}

TEST(FontLists, TextOnlyInsideFormXObjectsListsNothing) {
  auto document = font_document();
  ASSERT_TRUE(document);
  // Page 4 alone cannot be asked for, but pages 1-3 plus page 4 add nothing
  // from the form: its font never appears.
  for (const auto& font : list_document_fonts(*document, 4)) EXPECT_NE(font.name, "OnlyInForm");
  for (const auto& [name, chars] : collect_font_repertoire(*document, 4)) EXPECT_NE(name, "OnlyInForm");
}

}  // namespace
}  // namespace tavorin::pdf
