#include <gtest/gtest.h>

#include <chrono>

#include "fonts/character_map.h"
#include "testing/font_blobs.h"

namespace tavorin::fonts {
namespace {

using testing::Blob;
using testing::make_cmap;
using testing::make_format12;
using testing::make_format4;
using Range = CodePointRanges::Range;

std::vector<Range> ranges_of(const Blob& cmap) { return cmap_code_points(cmap).ranges(); }

TEST(CharacterMap, Format4DirectSegmentsDropTheCodeThatMapsToGlyphZero) {
  // idDelta 0xFFBF sends 0x41 to glyph 0.
  EXPECT_EQ(ranges_of(make_cmap({make_format4({{0x20, 0x7E, 0xFFBF, {}}})})),
            (std::vector<Range>{{0x20, 0x40}, {0x42, 0x7E}}));
}

TEST(CharacterMap, Format4ClosingSegmentAddsNothingButAWiderOneReachesFFFF) {
  EXPECT_TRUE(ranges_of(make_cmap({make_format4({})})).empty());
  EXPECT_EQ(ranges_of(make_cmap({make_format4({{0xFF00, 0xFFFF, 0x1000, {}}})})),
            (std::vector<Range>{{0xFF00, 0xFFFF}}));
}

TEST(CharacterMap, Format4GlyphArrayLookupsSkipZeroGlyphs) {
  EXPECT_EQ(ranges_of(make_cmap({make_format4({{0x61, 0x65, 0, {5, 0, 7, 8, 0}}})})),
            (std::vector<Range>{{0x61, 0x61}, {0x63, 0x64}}));
}

TEST(CharacterMap, Format4SegmentWithStartAfterEndIsSkipped) {
  EXPECT_EQ(ranges_of(make_cmap({make_format4({{0x50, 0x40, 1, {}}, {0x30, 0x31, 1, {}}})})),
            (std::vector<Range>{{0x30, 0x31}}));
}

TEST(CharacterMap, Format4GlyphWordsBeyondTheTableDropOnlyThoseCodes) {
  Blob sub = make_format4({{0x61, 0x64, 0, {5, 6, 7, 8}}});
  sub.resize(sub.size() - 4);  // the last two glyph words are cut off
  EXPECT_EQ(ranges_of(make_cmap({sub})), (std::vector<Range>{{0x61, 0x62}}));
}

TEST(CharacterMap, Format12GroupsAndTheirLimits) {
  EXPECT_EQ(ranges_of(make_cmap({make_format12({{0x1F600, 0x1F64F},
                                                {0x200, 0x100},             // start after end
                                                {0, 0x110000},              // spans too much
                                                {0x110000, 0x110001}})})),  // kept as they are
            (std::vector<Range>{{0x1F600, 0x1F64F}, {0x110000, 0x110001}}));
}

TEST(CharacterMap, Format12ReadsOnlyGroupsInsideTheTable) {
  Blob sub = make_format12({{0x41, 0x42}, {0x61, 0x62}});
  sub.resize(sub.size() - 5);  // the second group's end code is cut
  EXPECT_EQ(ranges_of(make_cmap({sub})), (std::vector<Range>{{0x41, 0x42}}));
}

TEST(CharacterMap, EverySubtableOfFormat4Or12AddsWhateverItsPlatform) {
  Blob cmap = make_cmap({testing::make_other_format(6), make_format4({{0xF020, 0xF0FF, 1, {}}}),
                         make_format12({{0x410, 0x44F}})});
  testing::put_u16_at(cmap, 12, 3), testing::put_u16_at(cmap, 14, 0);  // a symbol encoding record
  EXPECT_EQ(ranges_of(cmap), (std::vector<Range>{{0x410, 0x44F}, {0xF020, 0xF0FF}}));
}

TEST(CharacterMap, RecordsAndSubtablesOutsideTheTableAreSkipped) {
  EXPECT_TRUE(ranges_of(Blob{0, 0, 0}).empty());
  Blob cmap = make_cmap({make_format4({{0x41, 0x5A, 1, {}}})});
  testing::put_u32_at(cmap, 8, static_cast<std::uint32_t>(cmap.size() - 1));  // 1 byte left
  EXPECT_TRUE(ranges_of(cmap).empty());
  Blob many = make_cmap({make_format4({{0x41, 0x5A, 1, {}}})});
  testing::put_u16_at(many, 2, 0xFFFF);  // claims far more records than there are
  EXPECT_EQ(ranges_of(many), (std::vector<Range>{{0x41, 0x5A}}));
}

// A crafted table must not cost more than a bounded amount of work: many
// records naming one huge format 12 subtable, and a format 4 subtable whose
// overlapping segments each look every code up through the glyph array.
TEST(CharacterMap, CraftedTablesStayBounded) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> groups(200'000, {0x41, 0x10FFFF - 1});
  Blob huge12 = make_format12(groups);
  Blob cmap;
  testing::put_u16(cmap, 0);
  testing::put_u16(cmap, 20'000);
  for (int i = 0; i < 20'000; ++i) {
    testing::put_u16(cmap, 3), testing::put_u16(cmap, 10);
    testing::put_u32(cmap, 4 + 8 * 20'000);
  }
  testing::put_bytes(cmap, huge12);
  EXPECT_EQ(ranges_of(cmap), (std::vector<Range>{{0x41, 0x10FFFE}}));

  std::vector<testing::Segment> segments(4'000, {0x0000, 0xFFFE, 0, {}});
  Blob sub = make_format4(segments);
  // Every segment points its glyph lookups at the same run of zero words.
  const std::size_t seg_count = segments.size() + 1;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::size_t word = 16 + 6 * seg_count + 2 * i;
    testing::put_u16_at(sub, word, static_cast<std::uint32_t>(2 * (seg_count - i)));
  }
  sub.resize(sub.size() + 2 * 0x10000, 0);
  EXPECT_TRUE(ranges_of(make_cmap({sub})).empty());
}

TEST(CharacterMap, CyrillicNeedsAllSixTestLetters) {
  EXPECT_TRUE(covers_cyrillic(make_cmap({make_format4({{0x401, 0x451, 1, {}}})})));
  // А..я and Ё, ё without Ъ.
  EXPECT_FALSE(covers_cyrillic(
      make_cmap({make_format4({{0x401, 0x401, 1, {}}, {0x410, 0x429, 1, {}}, {0x42B, 0x451, 1, {}}})})));
  EXPECT_FALSE(covers_cyrillic(testing::latin_cmap()));
  EXPECT_FALSE(covers_cyrillic(Blob{0, 0}));
}

TEST(CharacterMap, LatinNeedsEveryLetterOfBothCases) {
  EXPECT_TRUE(covers_latin(testing::latin_cmap()));
  // Capitals alone, or every letter but z.
  EXPECT_FALSE(covers_latin(make_cmap({make_format4({{0x41, 0x5A, 1, {}}})})));
  EXPECT_FALSE(covers_latin(make_cmap({make_format4({{0x41, 0x5A, 1, {}}, {0x61, 0x79, 1, {}}})})));
  EXPECT_FALSE(covers_latin(make_cmap({make_format4({{0x401, 0x451, 1, {}}})})));
  EXPECT_FALSE(covers_latin(Blob{0, 0}));
}

}  // namespace
}  // namespace tavorin::fonts
