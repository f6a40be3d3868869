// Object indices stay put for the life of an open document, although the
// engine's content writer leaves out text that shows nothing.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "compose/save_plan.h"
#include "document/open_file.h"
#include "live_edits/live_edit.h"
#include "objects/describe_objects.h"
#include "testing/open_documents.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

// A page of seven objects: 0 "Hello", 1 and 2 text in a Type3 font whose
// only glyph draws nothing and reads as a space (the engine's writer leaves
// such text out), 3 a blue square, 4 a picture (or a green square), 5 a red
// square, 6 "After".
std::string page_with_empty_text(bool with_picture) {
  const std::string fourth =
      with_picture ? "q 40 0 0 30 300 500 cm /Im0 Do Q" : "0 1 0 rg 300 500 40 30 re f";
  const std::string content =
      "BT /F1 24 Tf 72 700 Td (Hello) Tj ET\n"
      "BT /F3 12 Tf 10 30 Td (a) Tj ET\n"
      "BT /F3 12 Tf 10 60 Td (a) Tj ET\n"
      "0 0 1 rg 100 100 200 50 re f\n" +
      fourth +
      "\n1 0 0 rg 400 100 50 50 re f\n"
      "BT /F1 24 Tf 72 600 Td (After) Tj ET\n";
  const std::string to_unicode =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Blank def "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def "
      "1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar <61> <0020> endbfchar "
      "endcmap CMapName currentdict /CMap defineresource pop end end";
  return testing::assemble_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R /F3 6 0 R >> /XObject << /Im0 9 0 R >> >> >>",
      fmt::format("<< /Length {} >>\nstream\n{}\nendstream", content.size(), content),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /g1 7 0 R >> /Encoding << /Type /Encoding /Differences [97 /g1] >> "
      "/FirstChar 97 /LastChar 97 /Widths [500] /Resources << >> /ToUnicode 8 0 R >>",
      "<< /Length 8 >>\nstream\n500 0 d0\nendstream",
      fmt::format("<< /Length {} >>\nstream\n{}\nendstream", to_unicode.size(), to_unicode),
      testing::make_stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                           "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
                           "FF000000FF000000FF0000FF>"),
  });
}

std::vector<PageObjectInfo> records(const OwnedDocument& document) {
  auto listed = list_page_objects(document, 0, DescriptionDetail::Full);
  EXPECT_TRUE(listed.has_value());
  return listed ? *listed : std::vector<PageObjectInfo>{};
}

const PageObjectInfo* record_of(const std::vector<PageObjectInfo>& list, std::uint32_t index) {
  for (const PageObjectInfo& info : list) {
    if (info.index == index) return &info;
  }
  return nullptr;
}

std::optional<ObjectPaint> fill_of(const std::vector<PageObjectInfo>& list, std::uint32_t index) {
  const PageObjectInfo* info = record_of(list, index);
  return info ? info->fill : std::nullopt;
}

class KeptPage : public ::testing::TestWithParam<bool> {};

TEST_P(KeptPage, EditsAndUndoReachTheRightObjectsAfterTextTheWriterLeavesOut) {
  auto document = testing::open_built_pdf(page_with_empty_text(GetParam()));
  const auto original = records(*document);
  ASSERT_FALSE(original.empty());
  ASSERT_EQ(original.back().index, 6u);

  // Moving the first object writes the page anew, without the empty texts.
  auto moved = edit_page_object(*document, 0, 0, MoveOp{5, 0});
  ASSERT_TRUE(moved) << moved.error().display();
  auto after_move = records(*document);
  ASSERT_EQ(after_move.size(), original.size());
  for (std::size_t i = 0; i < original.size(); ++i) {
    EXPECT_EQ(after_move[i].index, original[i].index);
    EXPECT_FLOAT_EQ(after_move[i].x, original[i].x + (original[i].index == 0 ? 5 : 0));
    EXPECT_EQ(after_move[i].fill, original[i].fill);
  }

  // Object 5 is still the red square: recoloured, then undone.
  ASSERT_TRUE(edit_page_object(*document, 0, 5, SetFillOp{{0, 200, 0}, 255}));
  auto recoloured = records(*document);
  EXPECT_EQ(fill_of(recoloured, 5), (ObjectPaint{0, 200, 0, 255}));
  EXPECT_EQ(fill_of(recoloured, 3), fill_of(original, 3)) << "the blue square stays blue";
  ASSERT_TRUE(edit_page_object(*document, 0, 5, SetFillOp{{255, 0, 0}, 255}));
  ASSERT_TRUE(edit_page_object(*document, 0, 6, MoveOp{0, -10}));
  ASSERT_TRUE(edit_page_object(*document, 0, 6, MoveOp{0, 10}));
  const auto undone = records(*document);
  ASSERT_EQ(undone.size(), after_move.size());
  for (std::size_t i = 0; i < undone.size(); ++i) {
    EXPECT_EQ(undone[i].index, after_move[i].index);
    EXPECT_NEAR(undone[i].x, after_move[i].x, 1e-3);
    EXPECT_NEAR(undone[i].y, after_move[i].y, 1e-3);
    EXPECT_EQ(undone[i].fill, after_move[i].fill);
  }

  // A saved deletion of object 5 (the page's numbering) takes the red square, nothing else.
  testing::TempDir dir;
  EditPlan plan;
  plan.pages = {{1, 0, 0}};
  plan.objects = {{0, 5, DeleteOp{}}};
  auto saved = save_edit_plan(plan, {{1, document.get()}}, {}, (dir / "out.pdf").string());
  ASSERT_TRUE(saved) << saved.error().display();
  auto reopened = open_document_file((dir / "out.pdf").string(), std::nullopt);
  ASSERT_TRUE(reopened);
  std::vector<std::optional<ObjectPaint>> fills;
  // Text that shows nothing stays in the page's own content; only what shows counts.
  for (const PageObjectInfo& info : records(*reopened->document)) {
    const std::string text = info.text.value_or("");
    const bool blank = text.find_first_not_of(' ') == std::string::npos;
    if (info.kind != PageObjectKind::Text || !blank) fills.push_back(info.fill);
  }
  // Hello, the blue square, the picture (or the green square), After.
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[1], (ObjectPaint{0, 0, 255, 255}));
  if (!GetParam()) {
    EXPECT_EQ(fills[2], (ObjectPaint{0, 255, 0, 255}));
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAPicture, KeptPage, ::testing::Bool());

}  // namespace
}  // namespace tavorin::pdf
