#include <gtest/gtest.h>

#include "text/utf16.h"

namespace tavorin::text {
namespace {

TEST(Utf16, RoundTripsEveryPlane) {
  for (const std::string text : {"", "plain", "Отчёт", "\xF0\x9F\x98\x80 smile", "a\tb"}) {
    const std::u16string units = utf8_to_utf16(text);
    EXPECT_EQ(utf16_to_utf8(units), text);
  }
  EXPECT_EQ(utf8_to_utf16("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
}

TEST(Utf16, UnpairedSurrogatesAreRefused) {
  EXPECT_EQ(utf16_to_utf8(std::u16string{u'a', 0xD800}), std::nullopt);
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xDC00, u'a'}), std::nullopt);
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xD800, u'a'}), std::nullopt);
}

TEST(Utf16, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(utf8_to_utf16("a\xFF"
                          "b"),
            (std::u16string{u'a', 0xFFFD, u'b'}));
}

}  // namespace
}  // namespace tavorin::text
