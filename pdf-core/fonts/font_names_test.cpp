#include <gtest/gtest.h>

#include "fonts/font_names.h"
#include "testing/font_blobs.h"

namespace tavorin::fonts {
namespace {

using testing::Blob;
using testing::latin1;
using testing::make_name_table;
using testing::NameRecord;
using testing::utf16be;

std::string family(const Blob& table) { return read_font_family_name(table).value_or("<none>"); }

TEST(FontNames, FamilyRecordWinsOverFullNameAndIsNotTrimmed) {
  // The family record wins even though the full name comes before it.
  EXPECT_EQ(family(make_name_table({{3, 1, 4, utf16be("Arial Bold")}, {3, 1, 1, utf16be(" Arial ")}})),
            " Arial ");
  EXPECT_EQ(family(make_name_table({{3, 1, 4, utf16be("Only Full")}})), "Only Full");
  // Among full-name records only the first is kept.
  EXPECT_EQ(family(make_name_table({{3, 1, 4, utf16be("First")}, {3, 1, 4, utf16be("Second")}})), "First");
  EXPECT_EQ(family(make_name_table({{3, 1, 2, utf16be("Bold")}})), "<none>");
  EXPECT_EQ(family(make_name_table({})), "<none>");
  // Five bytes are shorter than the 6-byte header, so there is no answer.
  EXPECT_EQ(family(Blob{0, 0, 0, 1, 0}), "<none>");
}

TEST(FontNames, PlatformsDecideTheDecoding) {
  // Macintosh Roman: each byte one character.
  EXPECT_EQ(family(make_name_table({{1, 0, 1, latin1("Caf\xE9")}, {3, 1, 1, utf16be("Windows")}})), "Café");
  // Platform 0 is read as UTF-16BE whatever its encoding.
  EXPECT_EQ(family(make_name_table({{0, 3, 1, utf16be("Шрифт")}})), "Шрифт");
  // Macintosh with another encoding, and unknown platforms, are passed over.
  EXPECT_EQ(family(make_name_table(
                {{1, 1, 1, latin1("Japanese")}, {2, 0, 1, utf16be("ISO")}, {3, 1, 1, utf16be("Good")}})),
            "Good");
  // An odd byte at the end of UTF-16 is ignored.
  Blob odd = utf16be("Ab");
  odd.push_back('c');
  // Five bytes of UTF-16 hold "Ab" and a lone 'c'; the strict decoder drops the trailing odd byte
  // rather than failing.
  EXPECT_EQ(family(make_name_table({{3, 1, 1, odd}})), "Ab");
}

TEST(FontNames, BlankNamesArePassedOver) {
  EXPECT_EQ(family(make_name_table({{3, 1, 1, utf16be("   ")}, {3, 1, 4, utf16be("Full")}})), "Full");
  // A name of only U+3000 counts as blank, so the trim must treat it as white space.
  EXPECT_EQ(family(make_name_table({{3, 1, 1, utf16be("\u3000")}})), "<none>");
}

TEST(FontNames, UnpairedSurrogateEndsTheSearchWithoutAName) {
  Blob lone_high = {0xD8, 0x00, 0x00, 0x41};
  Blob lone_low = {0xDC, 0x00};
  // A high surrogate followed by 0x0041 is broken, and the full name already found is not
  // answered.
  EXPECT_EQ(family(make_name_table(
                {{3, 1, 4, utf16be("Full")}, {3, 1, 1, lone_high}, {3, 1, 1, utf16be("Later")}})),
            "<none>");
  EXPECT_EQ(family(make_name_table({{3, 1, 4, lone_low}, {3, 1, 1, utf16be("Later")}})), "<none>");
  // 0x10000 + (0x3D << 10) + (0x200) = 0x1F600.
  Blob pair = {0xD8, 0x3D, 0xDE, 0x00};  // U+1F600
  EXPECT_EQ(family(make_name_table({{3, 1, 1, pair}})), "\U0001F600");
}

TEST(FontNames, RecordsOrStringsOutsideTheTableEndTheSearch) {
  Blob table = make_name_table({{3, 1, 4, utf16be("Full")}, {3, 1, 1, utf16be("Family")}});
  Blob cut_string = table;
  cut_string.resize(cut_string.size() - 1);
  // Losing the table's last byte puts a string outside it, and the search ends with nothing.
  EXPECT_EQ(family(cut_string), "<none>");

  // The count claims a third record that is not there: the family is found first.
  Blob claims_more = table;
  testing::put_u16_at(claims_more, 2, 3);
  // The family is the second record, so it returns before the third record is checked.
  EXPECT_EQ(family(claims_more), "Family");
}

TEST(FontNames, SubfamilyPrefersNameId2ThenTypographic) {
  // Name ID 2 wins even after a typographic record and is trimmed from " Book ".
  EXPECT_EQ(
      read_font_subfamily_name(make_name_table({{3, 1, 17, utf16be("Light")}, {3, 1, 2, utf16be(" Book ")}})),
      "Book");
  EXPECT_EQ(read_font_subfamily_name(make_name_table({{3, 1, 17, utf16be("Light")}})), "Light");
  EXPECT_EQ(read_font_subfamily_name(make_name_table({{3, 1, 1, utf16be("Family")}})), std::nullopt);
}

}  // namespace
}  // namespace tavorin::fonts
