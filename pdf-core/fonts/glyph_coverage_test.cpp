/*
 * Checks font_code_points against fonts built in memory by the blob helpers. The cases cover order
 * and deduplication, white space, supplementary characters, collections and each way the character
 * map can be absent or unusable. The missing helper turns a result into UTF-8, or "error: " plus
 * the message, so every case compares one string.
 */
#include <gtest/gtest.h>

#include "fonts/glyph_coverage.h"
#include "testing/font_blobs.h"
#include "text/code_points.h"

namespace tavorin::fonts {
namespace {

using testing::Blob;
using testing::make_cmap;
using testing::make_font;
using testing::make_format12;
using testing::make_format4;

Blob latin_font() { return make_font({{"cmap", testing::latin_cmap()}}); }

std::string missing(const Blob& font, const std::string& text) {
  auto result = font_code_points(font, text);
  if (!result) return "error: " + result.error().message();
  std::string out;
  for (char32_t c : *result) {
    // Only used with characters below U+10000 or emoji; written back as UTF-8.
    std::u32string one(1, c);
    out += text::encode_utf8(one);
  }
  return out;
}

TEST(GlyphCoverage, ReportsEachMissingCharacterOnceInOrderSkippingWhiteSpace) {
  // П, р, и, в, е and т are reported, the space is skipped, then м is new while и and р were
  // already seen, which gives "Приветм".
  EXPECT_EQ(missing(latin_font(), "Привет мир"), "Приветм");
  EXPECT_EQ(missing(latin_font(), "Hello, world"), "");
  EXPECT_EQ(missing(latin_font(), "a\tb\nc\u00A0d\u3000"), "");
  EXPECT_EQ(missing(latin_font(), ""), "");
  // One format 4 segment covers 'c' to 'z', so a and b are missing, each reported once.
  const Blob no_ab = make_font({{"cmap", make_cmap({make_format4({{0x63, 0x7A, 1, {}}})})}});
  EXPECT_EQ(missing(no_ab, "aab"), "ab");
}

TEST(GlyphCoverage, AGlyphZeroCodeIsMissing) {
  // The delta 0xFFBF takes 'A' (0x41) to 0x10000, which wraps to glyph 0, while 'B' gets glyph 1.
  // Only the A is missing, and only once.
  const Blob font = make_font({{"cmap", make_cmap({make_format4({{0x20, 0x7E, 0xFFBF, {}}})})}});
  EXPECT_EQ(missing(font, "ABA"), "A");
}

TEST(GlyphCoverage, SupplementaryCharactersNeedAFormat12Group) {
  // The Latin map has format 4 only, which cannot reach U+1F600; the second font adds a format 12
  // group for it.
  EXPECT_EQ(missing(latin_font(), "a\U0001F600"), "\U0001F600");
  const Blob with_emoji = make_font(
      {{"cmap", make_cmap({make_format4({{0x20, 0x7E, 1, {}}}), make_format12({{0x1F600, 0x1F600}})})}});
  EXPECT_EQ(missing(with_emoji, "a\U0001F600"), "");
}

TEST(GlyphCoverage, SymbolFontsAreReadWhateverTheirEncoding) {
  // Codes U+F020 to U+F0FF are taken as they stand and are not shifted down to ASCII, so a and b
  // are missing.
  const Blob symbol = make_font({{"cmap", make_cmap({make_format4({{0xF020, 0xF0FF, 1, {}}})})}});
  EXPECT_EQ(missing(symbol, "ab"), "ab");
}

TEST(GlyphCoverage, OnlyTheFirstFontOfACollectionIsRead) {
  const Blob collection =
      testing::make_collection({{{"cmap", make_cmap({make_format4({{0x41, 0x5A, 1, {}}})})}},
                                {{"cmap", make_cmap({make_format4({{0x41, 0x7A, 1, {}}})})}}});
  // The first font covers only A to Z. The second font's wider range is never consulted.
  EXPECT_EQ(missing(collection, "Aa"), "a");
}

TEST(GlyphCoverage, FontsWithoutAUsableMapAreRefused) {
  const std::string no_map = std::string("error: ") + kNoCharacterMapText;
  const std::string unreadable = std::string("error: ") + kUnreadableCharacterMapText;
  EXPECT_EQ(missing(Blob{0, 1, 0}, "a"), no_map);
  EXPECT_EQ(missing(Blob{}, "a"), no_map);
  // A 'ttcf' header cut to 15 bytes.
  Blob short_collection = {'t', 't', 'c', 'f'};
  short_collection.resize(15);
  EXPECT_EQ(missing(short_collection, "a"), no_map);
  // A collection declaring zero fonts.
  Blob zero_fonts = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(missing(zero_fonts, "a"), no_map);
  EXPECT_EQ(missing(make_font({{"name", testing::family_name_table("X")}}), "a"), no_map);
  // A subtable in format 6 only yields no codes, which counts as unreadable rather than absent.
  EXPECT_EQ(missing(make_font({{"cmap", make_cmap({testing::make_other_format(6)})}}), "a"), unreadable);

  // The first 'cmap' record points past the end; a later valid one is not consulted.
  Blob two = make_font({{"cmap", testing::latin_cmap()}, {"cmap", testing::latin_cmap()}});
  // The directory starts after the 12-byte header, and the offset field sits at +8 in the first
  // 16-byte record. Setting it to the file size makes that record reach past the end.
  testing::put_u32_at(two, 12 + 8, static_cast<std::uint32_t>(two.size()));
  EXPECT_EQ(missing(two, "a"), no_map);

  // A truncated file: the table runs past the end.
  Blob cut = latin_font();
  // The table's recorded length now runs 10 bytes past the end of the file.
  cut.resize(cut.size() - 10);
  EXPECT_EQ(missing(cut, "a"), no_map);

  // A table directory offset far past the end of a collection.
  Blob far = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xF0};
  // One font whose directory offset is 0xFFFFFFF0.
  EXPECT_EQ(missing(far, "a"), no_map);
}

}  // namespace
}  // namespace tavorin::fonts
