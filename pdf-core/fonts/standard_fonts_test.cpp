// The standard 14 fonts as readers draw them without a program of their own.
#include "fonts/standard_fonts.h"

#include <gtest/gtest.h>

namespace tavorin::pdf {
namespace {

// One case: a base font name and the face index expected, laid out as Helvetica 0-3, Times 4-7,
// Courier 8-11, Symbol 12 and ZapfDingbats 13.
struct NamedFace {
  const char* base_font;
  int face;  // -1: not a standard face
};

class StandardFaceNames : public ::testing::TestWithParam<NamedFace> {};

// Each name must map to its expected face, or to no face when the case gives -1.
TEST_P(StandardFaceNames, NameTheFaceReadersDrawThem) {
  const auto [name, face] = GetParam();
  const auto found = standard_face(name);
  if (face < 0) {
    EXPECT_FALSE(found) << name;
  } else {
    ASSERT_TRUE(found) << name;
    EXPECT_EQ(found->index, face) << name;
  }
}

// The cases cover the plain standard names, and the Arial, Times New Roman and Courier New aliases
// with comma or hyphen styles and vendor suffixes. They also include names with other widths,
// which must not be taken for a standard face.
INSTANTIATE_TEST_SUITE_P(Names, StandardFaceNames,
                         ::testing::Values(NamedFace{"Helvetica", 0}, NamedFace{"Helvetica-BoldOblique", 3},
                                           NamedFace{"Arial,Bold", 1}, NamedFace{"Arial-ItalicMT", 2},
                                           NamedFace{"ArialMT", 0}, NamedFace{"Times-Roman", 4},
                                           NamedFace{"TimesNewRomanPS-BoldItalicMT", 7},
                                           NamedFace{"Courier-Oblique", 10}, NamedFace{"CourierNew,Bold", 9},
                                           NamedFace{"Symbol", 12}, NamedFace{"ZapfDingbats", 13},
                                           // Other widths than the standard faces'.
                                           NamedFace{"Helvetica-Narrow", -1}, NamedFace{"Arial-Black", -1},
                                           NamedFace{"Symbol,Bold", -1}, NamedFace{"Verdana", -1}));

// Widths in thousandths of the font size come from the Latin and the symbolic tables alike; a
// glyph name the face lacks gives nothing.
TEST(StandardFaces, GiveTheCoreWidths) {
  const StandardFace helvetica = *standard_face("Helvetica");
  EXPECT_EQ(standard_glyph_width(helvetica, "a"), 556);
  EXPECT_EQ(standard_glyph_width(helvetica, "space"), 278);
  EXPECT_EQ(standard_glyph_width(helvetica, "fraction"), 167);  // the core metrics' own
  EXPECT_EQ(standard_glyph_width(*standard_face("Times-Bold"), "W"), 1000);
  EXPECT_EQ(standard_glyph_width(*standard_face("Courier"), "Euro"), 600);
  EXPECT_EQ(standard_glyph_width(*standard_face("Symbol"), "alpha"), 631);
  EXPECT_EQ(standard_glyph_width(*standard_face("ZapfDingbats"), "a1"), 974);
  EXPECT_FALSE(standard_glyph_width(helvetica, "alpha"));
  EXPECT_FALSE(standard_glyph_width(helvetica, "uni0416"));
}

// The same code can name different glyphs: 0x27 is quoteright in StandardEncoding but quotesingle
// in WinAnsi, and StandardEncoding has no glyph at 0x80.
TEST(StandardFaces, NameGlyphsByTheirEncodings) {
  EXPECT_EQ(builtin_glyph(*standard_face("Helvetica"), 0x27), "quoteright");  // StandardEncoding
  EXPECT_EQ(builtin_glyph(*standard_face("Symbol"), 0x61), "alpha");
  EXPECT_EQ(builtin_glyph(*standard_face("ZapfDingbats"), 0x21), "a1");
  EXPECT_EQ(encoded_glyph(NamedEncoding::WinAnsi, 0x27), "quotesingle");
  EXPECT_EQ(encoded_glyph(NamedEncoding::WinAnsi, 0x80), "Euro");
  EXPECT_EQ(encoded_glyph(NamedEncoding::MacRoman, 0x8E), "eacute");
  EXPECT_EQ(encoded_glyph(NamedEncoding::Standard, 0x80), "");
  EXPECT_FALSE(named_encoding("MacExpertEncoding"));
}

}  // namespace
}  // namespace tavorin::pdf
