#include "fonts/cff2_to_cff.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_FONT_FORMATS_H
#include FT_CID_H

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fonts/cff_outlines.h"

namespace tavorin::fonts {
namespace {

namespace fs = std::filesystem;

// Nimbus Sans with CFF2 outlines, as variable OpenType fonts have them
// (tests/fixtures/fonts): drawn anew without subroutines or hints; cut with
// its subroutines and hints kept; a variable font whose charstrings blend;
// drawn at 2048 units to the em (a FontMatrix).
const fs::path kFonts = fs::path(TAVORIN_SOURCE_ROOT_FOR_TESTS) / "tests/fixtures/fonts";
const fs::path kCff2 = kFonts / "nimbus-sans-cff2.otf";

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> cff2_table(const std::vector<std::uint8_t>& file) {
  const TableInFile found = find_table_in_file(file, "CFF2");
  EXPECT_EQ(found.outcome, TableLookup::Found);
  return {found.table.begin(), found.table.end()};
}

// FreeType's reading of a font program: each glyph's outline in font units,
// unhinted, as text, and its advance.
class Faces {
 public:
  Faces() { EXPECT_EQ(FT_Init_FreeType(&library_), 0); }
  ~Faces() {
    for (FT_Face face : faces_) FT_Done_Face(face);
    FT_Done_FreeType(library_);
  }
  FT_Face open(const std::vector<std::uint8_t>& bytes) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
      return nullptr;
    faces_.push_back(face);
    return face;
  }

 private:
  FT_Library library_ = nullptr;
  std::vector<FT_Face> faces_;
};

std::string outline_of(FT_Face face, unsigned glyph) {
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return "not loaded";
  std::string text = "advance " + std::to_string(face->glyph->advance.x) + ":";
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* out) {
    *static_cast<std::string*>(out) += " M" + std::to_string(to->x) + "," + std::to_string(to->y);
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* out) {
    *static_cast<std::string*>(out) += " L" + std::to_string(to->x) + "," + std::to_string(to->y);
    return 0;
  };
  funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void* out) {
    *static_cast<std::string*>(out) += " Q?";
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* out) {
    *static_cast<std::string*>(out) += " C" + std::to_string(a->x) + "," + std::to_string(a->y) + " " +
                                       std::to_string(b->x) + "," + std::to_string(b->y) + " " +
                                       std::to_string(to->x) + "," + std::to_string(to->y);
    return 0;
  };
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &text);
  return text;
}

struct FontCase {
  const char* file;
  int curved_glyphs;  // at least so many glyphs with curves
};

class CffFromCff2Fonts : public ::testing::TestWithParam<FontCase> {};

// The CFF program written from the font's CFF2 outlines is a CID-keyed CFF
// font whose every glyph has, for FreeType, the outline and the advance the
// OpenType font has at its default instance.
TEST_P(CffFromCff2Fonts, EveryGlyphKeepsItsOutlineAndAdvance) {
  const auto file = read_file(kFonts / GetParam().file);
  const auto outlines = cff_outlines(file);
  ASSERT_TRUE(outlines);
  EXPECT_TRUE(outlines->cid_keyed);
  EXPECT_TRUE(outlines->cids_are_glyph_numbers);

  Faces faces;
  FT_Face original = faces.open(file);
  FT_Face written = faces.open(outlines->table);
  ASSERT_TRUE(original && written);
  EXPECT_STREQ(FT_Get_Font_Format(written), "CFF");
  FT_Bool cid_keyed = 0;
  EXPECT_EQ(FT_Get_CID_Is_Internally_CID_Keyed(written, &cid_keyed), 0);
  EXPECT_TRUE(cid_keyed);
  ASSERT_EQ(written->num_glyphs, original->num_glyphs);
  int curved = 0;
  for (unsigned glyph = 0; glyph < static_cast<unsigned>(original->num_glyphs); ++glyph) {
    const std::string expected = outline_of(original, glyph);
    ASSERT_EQ(outline_of(written, glyph), expected) << "glyph " << glyph;
    curved += expected.find(" C") != std::string::npos;
  }
  EXPECT_GE(curved, GetParam().curved_glyphs);  // the comparison saw real curves
}

INSTANTIATE_TEST_SUITE_P(Fonts, CffFromCff2Fonts,
                         ::testing::Values(FontCase{"nimbus-sans-cff2.otf", 300},
                                           FontCase{"nimbus-sans-cff2-subrs.otf", 80},
                                           FontCase{"nimbus-sans-cff2-variable.otf", 80},
                                           FontCase{"nimbus-sans-cff2-2048.otf", 80}));

// Damaged tables are refused with a reason, never read past their end.
TEST(CffFromCff2, RefusesTruncatedTables) {
  const auto table = cff2_table(read_file(kCff2));
  for (const std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{5}, std::size_t{40},
                                 table.size() / 4, table.size() / 2, table.size() - 1}) {
    const std::vector<std::uint8_t> cut(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(size));
    const auto result = cff_from_cff2(cut, "Cut", {});
    ASSERT_FALSE(result) << size;
    EXPECT_NE(result.error().find("CFF2"), std::string::npos) << result.error();
  }
}

// Bytes overwritten anywhere give either a CFF program FreeType reads or a
// refusal; never a crash, a hang or an endless unfolding.
TEST(CffFromCff2, CorruptedTablesGiveAProgramOrARefusal) {
  const auto table = cff2_table(read_file(kCff2));
  Faces faces;
  int refused = 0, written = 0;
  for (std::size_t at = 0; at < table.size(); at += table.size() / 150 + 1) {
    for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x0A}, std::uint8_t{0xFF}}) {
      auto broken = table;
      broken[at] = value;
      const auto result = cff_from_cff2(broken, "Broken", {});
      if (!result) {
        ++refused;
        EXPECT_EQ(result.error().rfind("контуры CFF2 ", 0), 0u) << result.error();
        continue;
      }
      ++written;
      EXPECT_NE(faces.open(*result), nullptr) << at;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(written, 0);
}

// A minimal CFF2 table: one Font DICT without Private DICT, the given
// global subroutines and glyph charstrings.
std::vector<std::uint8_t> small_cff2(const std::vector<std::vector<std::uint8_t>>& subrs,
                                     const std::vector<std::vector<std::uint8_t>>& glyphs) {
  auto index = [](const std::vector<std::vector<std::uint8_t>>& items) {
    std::vector<std::uint8_t> out{0, 0, 0, static_cast<std::uint8_t>(items.size())};
    if (items.empty()) return out;
    out.push_back(4);
    std::uint32_t offset = 1;
    auto put = [&] {
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(offset >> shift));
    };
    put();
    for (const auto& item : items) {
      offset += static_cast<std::uint32_t>(item.size());
      put();
    }
    for (const auto& item : items) out.insert(out.end(), item.begin(), item.end());
    return out;
  };
  auto offset = [](std::size_t value) {
    return std::vector<std::uint8_t>{29, 0, 0, static_cast<std::uint8_t>(value >> 8),
                                     static_cast<std::uint8_t>(value)};
  };
  const auto global = index(subrs);
  const auto font_dicts = index({{}});
  const auto char_strings = index(glyphs);
  const std::size_t top_size = 13;  // two 5-byte offsets, 17, 12 36
  const std::size_t fd_at = 5 + top_size + global.size();
  const std::size_t glyphs_at = fd_at + font_dicts.size();
  std::vector<std::uint8_t> table{2, 0, 5, 0, static_cast<std::uint8_t>(top_size)};
  for (const auto& part :
       {offset(glyphs_at), std::vector<std::uint8_t>{17}, offset(fd_at), std::vector<std::uint8_t>{12, 36}})
    table.insert(table.end(), part.begin(), part.end());
  for (const auto* part : {&global, &font_dicts, &char_strings})
    table.insert(table.end(), part->begin(), part->end());
  return table;
}

struct CraftedCase {
  const char* what;
  std::vector<std::vector<std::uint8_t>> subrs;
  std::vector<std::uint8_t> glyph;
  const char* reason;  // part of the refusal; empty when it converts
};

class CraftedCharstrings : public ::testing::TestWithParam<CraftedCase> {};

TEST_P(CraftedCharstrings, ConvertOrAreRefusedForTheirFault) {
  const CraftedCase& test = GetParam();
  const std::array<std::uint16_t, 2> advances{500, 600};
  const auto result = cff_from_cff2(small_cff2(test.subrs, {{}, test.glyph}), "Crafted", advances);
  if (std::string(test.reason).empty()) {
    ASSERT_TRUE(result) << result.error();
    Faces faces;
    EXPECT_NE(faces.open(*result), nullptr);
    return;
  }
  ASSERT_FALSE(result) << test.what;
  EXPECT_NE(result.error().find(test.reason), std::string::npos) << result.error();
}

std::vector<std::uint8_t> many_operands(std::size_t count) {
  std::vector<std::uint8_t> glyph{139, 139, 21};  // 0 0 rmoveto
  glyph.insert(glyph.end(), count, 139);          // zeros
  glyph.push_back(5);                             // rlineto
  return glyph;
}

// Global subroutines 1 to 9 each call the one before 200 times; 0 is empty.
std::vector<std::vector<std::uint8_t>> unfolding_subrs() {
  std::vector<std::vector<std::uint8_t>> subrs{{}};
  for (std::uint8_t i = 1; i < 10; ++i) {
    std::vector<std::uint8_t> calls;
    for (int n = 0; n < 200; ++n) calls.insert(calls.end(), {static_cast<std::uint8_t>(32 + i - 1), 29});
    subrs.push_back(calls);
  }
  return subrs;
}

// Global subroutine 0 is called with -107 (bias 107); subroutine 0 calls itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, CraftedCharstrings,
    ::testing::Values(
        CraftedCase{"a square", {}, {139, 139, 21, 239, 139, 5, 139, 239, 5, 39, 139, 5}, ""},
        CraftedCase{"a square through a subroutine",
                    {{139, 239, 5, 39, 139, 5}},
                    {139, 139, 21, 239, 139, 5, 32, 29},
                    ""},
        CraftedCase{"a long line list, split", {}, many_operands(200), ""},
        CraftedCase{"a subroutine calling itself", {{32, 29}}, {32, 29}, "глубже 10"},
        CraftedCase{"subroutines unfolding without end", unfolding_subrs(), {41, 29}, "слишком длинным"},
        CraftedCase{"a subroutine not there", {}, {139, 10}, "отсутствующей подпрограммы"},
        CraftedCase{"more operands than CFF2 allows", {}, many_operands(600), "513"},
        CraftedCase{"a blend without a variation store", {}, {139, 139, 140, 16, 21}, "blend"},
        CraftedCase{"an operator CFF2 does not have", {}, {139, 139, 12, 9}, "неизвестная команда"},
        CraftedCase{"a number cut short", {}, {139, 28, 1}, "оборванное число"},
        CraftedCase{"a hint mask cut short", {}, {139, 239, 1, 19}, "маска"}));

// Fonts whose every glyph unfolds just under what one glyph may take
// (tests/fixtures/fonts/make-nimbus-sans-cff2-unfolding.py). Written whole,
// each is refused once the font's budget is spent, having done no more
// than the budget; written for three glyphs, only those three are unfolded.
struct UnfoldingCase {
  const char* file;
  const char* reason;           // of the whole font's refusal
  std::uint64_t glyph_steps;    // what one glyph reads
  std::uint64_t glyph_bytes;    // and writes (without a width)
  std::uint64_t budget_glyphs;  // how many whole glyphs fit the budget
};

class UnfoldingGlyphs : public ::testing::TestWithParam<UnfoldingCase> {};

TEST_P(UnfoldingGlyphs, OnlyTheGlyphsAskedForAreUnfoldedWithinTheFontsBudget) {
  const UnfoldingCase& test = GetParam();
  const auto table = cff2_table(read_file(kFonts / test.file));

  Cff2Work whole;
  const auto refused = cff_from_cff2(table, "Whole", {}, nullptr, &whole);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), std::string("контуры CFF2 повреждены: ") + test.reason);
  EXPECT_LE(whole.steps, kMostFontSteps);
  EXPECT_LE(whole.bytes, kMostFontBytes);
  EXPECT_GE(whole.steps, test.budget_glyphs * test.glyph_steps);
  EXPECT_EQ(whole.bytes, test.budget_glyphs * test.glyph_bytes);

  const auto file = read_file(kFonts / test.file);
  const std::size_t glyphs = 855;
  std::vector<bool> outlined(glyphs);
  outlined[36] = outlined[68] = true;  // and .notdef
  Cff2Work few;
  const auto written = cff_from_cff2(table, "Few", {}, &outlined, &few);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(few.steps, 3 * test.glyph_steps);
  // The other glyphs are just their end.
  EXPECT_GE(few.bytes, 3 * test.glyph_bytes);
  EXPECT_LE(few.bytes, 3 * test.glyph_bytes + 1200);
  Faces faces;
  FT_Face face = faces.open(*written);
  ASSERT_NE(face, nullptr);
  EXPECT_GE(face->num_glyphs, 855);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, UnfoldingGlyphs,
    ::testing::Values(UnfoldingCase{"nimbus-sans-cff2-unfolding.otf",
                                    "глифы шрифта разворачиваются слишком долго", 1048574, 1, 64},
                      UnfoldingCase{"nimbus-sans-cff2-long-glyphs.otf",
                                    "глифы шрифта разворачиваются больше чем в 64 МБ", 12710, 59833, 1121}));

}  // namespace
}  // namespace tavorin::fonts
