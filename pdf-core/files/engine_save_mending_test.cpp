/*
 * Checks the three ways of mending what the engine saved: one value's text, a whole file shortened
 * in place, and a file written anew with its annotations made indirect. Each mended file is read
 * back with SavedPdf::read to show its objects can still be found.
 */
#include "files/engine_save_mending.h"

#include <gtest/gtest.h>

#include "files/saved_pdf_objects.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

TEST(EngineSaveMending, ShortensNumbersOutsideStringsAndKeepsNames) {
  // Only numbers that stand as tokens change: .00100000005 becomes 0.001, with its leading zero,
  // and the bare 3.8399999 after the name /#23F1 becomes 3.84. The same digits inside the literal
  // string (3.8399999) and the hex string <3.8399999> stay, and so does the name.
  EXPECT_EQ(mended_value_text("<</FontMatrix[ .00100000005 0 0 .00100000005 0 0]/T(3.8399999)"
                              "/N/#23F1 3.8399999/H<3.8399999>>>"),
            "<</FontMatrix[ 0.001 0 0 0.001 0 0]/T(3.8399999)/N/#23F1 3.84/H<3.8399999>>>");
}

// Numbers shortened where they lie; a stream's data, strings and the
// offsets of the objects stay.
TEST(EngineSaveMending, ShortensNumbersInPlaceOutsideStreamData) {
  const std::string pdf = testing::make_pdf({testing::TestPage{
      .media_box = "0 0 3.8399999 2.1600001", .content = "3.8399999 0 0 1 0 0 cm (2.1600001) Tj"}});
  std::vector<std::uint8_t> bytes(pdf.begin(), pdf.end());
  ASSERT_TRUE(mend_engine_save_in_place(bytes));
  const std::string mended(bytes.begin(), bytes.end());
  EXPECT_EQ(mended.size(), pdf.size());
  // Each shortened number keeps its old width. 3.8399999 is nine characters, so 3.84 is followed
  // by five spaces of padding plus the original separator, six in all, and 2.16 by five before the
  // bracket.
  EXPECT_NE(mended.find("[0 0 3.84      2.16     ]"), std::string::npos) << mended;
  // The content stream's bytes, its cm operand included, stay as they were.
  EXPECT_NE(mended.find("3.8399999 0 0 1 0 0 cm (2.1600001) Tj"), std::string::npos);
  EXPECT_TRUE(SavedPdf::read(bytes).has_value());
}

// A page whose /Annots holds a direct dictionary, as the engine writes a
// new annotation: the mended file has it as an object of its own.
TEST(EngineSaveMending, AnnotationsBecomeIndirectObjects) {
  const std::string pdf =
      testing::make_pdf({testing::TestPage{.media_box = "0 0 3.8399999 2.1600001",
                                           .extra = "/Annots [<</Type/Annot/Subtype/Square/Rect[ 0 0 1 "
                                                    "1]>><</Type/Annot/Subtype/Text/Rect[ 1 1 2 2]>>]"}});
  const std::vector<std::uint8_t> bytes(pdf.begin(), pdf.end());
  const auto mended = mended_engine_save(bytes);
  ASSERT_TRUE(mended.has_value());
  const auto file = SavedPdf::read(*mended);
  ASSERT_TRUE(file.has_value());
  int pages = 0;
  for (const std::uint32_t number : file->numbers_in_use()) {
    const auto object = file->object(number);
    ASSERT_TRUE(object.has_value());
    const PdfValue* annots = object->value.find("Annots");
    if (!annots) continue;
    ++pages;
    ASSERT_EQ(annots->items.size(), 2u);
    for (const PdfValue& item : annots->items) {
      ASSERT_EQ(item.kind, PdfValue::Kind::Reference);
      const auto annotation = file->object(item.object);
      ASSERT_TRUE(annotation.has_value());
      EXPECT_EQ(annotation->value.find("Type")->text, "Annot");
    }
    // Written anew, the MediaBox carries no padding.
    EXPECT_EQ(file->text_of(*object->value.find("MediaBox")), "[0 0 3.84 2.16]");
  }
  // Only the page holds /Annots; the two new annotation objects have none.
  EXPECT_EQ(pages, 1);
}

}  // namespace
}  // namespace tavorin::pdf
