/*
 * Checks the style cut from file names over a table of cases, the family-prefix test, the regular
 * subfamily words, and the 'OS/2' weight and flag rules, with blobs built by the testing helpers.
 */
#include <gtest/gtest.h>

#include "fonts/font_style.h"
#include "testing/font_blobs.h"

namespace tavorin::fonts {
namespace {

TEST(FontStyle, StyleFromFileName) {
  struct Case {
    const char* path;
    const char* family;
    std::optional<std::string> style;
  };
  // The case-sensitive prefix leaves "arial-bold" whole, and the byte 0xFF makes the stem invalid
  // UTF-8, which gives nothing.
  const Case cases[] = {
      {"/f/Arial Bold.ttf", "Arial", "Bold"},
      {"/f/Arial-BoldItalic.ttf", "Arial", "BoldItalic"},
      {"/f/Arial.ttf", "Arial", std::nullopt},
      {"/f/Arial_Regular.ttf", "Arial", std::nullopt},
      {"/f/arial-bold.ttf", "Arial", "arial-bold"},
      {"/f/ArialArial Narrow.otf", "Arial", "Narrow"},
      {"Regular.ttf", "Inter", std::nullopt},
      {"/f/inter-light.ttf", "Inter", "inter-light"},
      {"/f/Inter - REGULAR .ttf", "Inter", std::nullopt},
      {"/f/.ttf", "X", ".ttf"},
      {"/f/Bad\xFF.ttf", "Bad", std::nullopt},
      {"/f/Font.tar.ttf", "Font", ".tar"},
  };
  for (const auto& c : cases) EXPECT_EQ(style_from_file_name(c.path, c.family), c.style) << c.path;
}

TEST(FontStyle, FileNameTellsOnlyWhenItBeginsWithTheFamily) {
  EXPECT_TRUE(file_name_begins_with_family("/f/Arial Bold.ttf", "Arial"));
  // The stem drops the family's space, so it does not begin with "DejaVu Sans".
  EXPECT_FALSE(file_name_begins_with_family("/f/DejaVuSans-Bold.ttf", "DejaVu Sans"));
}

TEST(FontStyle, SubfamilyNamesOfRegularFaces) {
  using testing::make_name_table;
  using testing::utf16be;
  for (const char* name : {"Regular", "Book", "normal", "ROMAN"}) {
    EXPECT_EQ(subfamily_says_regular(make_name_table({{3, 1, 2, utf16be(name)}})), true) << name;
  }
  for (const char* name : {"Bold", "Oblique", "ExtraLight", "Bold Italic"}) {
    EXPECT_EQ(subfamily_says_regular(make_name_table({{3, 1, 2, utf16be(name)}})), false) << name;
  }
  // The table from family_name_table is expected to hold no subfamily record.
  EXPECT_EQ(subfamily_says_regular(testing::family_name_table("F")), std::nullopt);
}

TEST(FontStyle, Os2FlagsOfRegularFaces) {
  using testing::make_os2;
  EXPECT_EQ(os2_says_regular(make_os2(400, 0)), true);
  EXPECT_EQ(os2_says_regular(make_os2(300, 1u << 6)), true);   // REGULAR flag
  EXPECT_EQ(os2_says_regular(make_os2(700, 1u << 5)), false);  // bold
  EXPECT_EQ(os2_says_regular(make_os2(400, 1u << 0)), false);  // italic
  EXPECT_EQ(os2_says_regular(make_os2(400, 1u << 9)), false);  // oblique
  // Weight 200 with no flags is not regular.
  EXPECT_EQ(os2_says_regular(make_os2(200, 0)), false);
  // 63 bytes are one short of kOs2BytesNeeded.
  EXPECT_EQ(os2_says_regular(testing::Blob(63, 0)), std::nullopt);
}

}  // namespace
}  // namespace tavorin::fonts
