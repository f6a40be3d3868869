#include "compose/cff_font_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>

#include "compose/save_document.h"
#include "fonts/cff_outlines.h"
#include "fonts/font_file_loading.h"
#include "fonts/font_subset.h"
#include "fonts/sfnt_bytes.h"
#include "live_edits/text_placing.h"
#include "testing/form_pdf.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_pages.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

// Fonts from Debian packages the setup installs: fonts-urw-base35 (CFF
// outlines, not CID-keyed), fonts-noto-cjk (CID-keyed CFF in a collection)
// and fonts-dejavu-core (TrueType outlines).
const fs::path kP052 = "/usr/share/fonts/opentype/urw-base35/P052-Roman.otf";
const fs::path kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Nimbus Sans of fonts-urw-base35 (CFF outlines), and the same font with
// CFF2 outlines, as variable OpenType fonts have them (tests/fixtures/fonts).
const fs::path kNimbusSans = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
const fs::path kFonts = fs::path(TAVORIN_SOURCE_ROOT_FOR_TESTS) / "tests/fixtures/fonts";
const fs::path kNimbusCff2 = kFonts / "nimbus-sans-cff2.otf";

// The type column of a pdffonts line ("CID Type 0C", "CID Type 0C (OT)").
std::string type_of(const std::string& line) {
  if (line.size() < 55) return "";
  std::string type = line.substr(37, 17);
  while (!type.empty() && type.back() == ' ') type.pop_back();
  return type;
}

// The pdffonts line of the one embedded font of the file (the test page
// keeps its own Helvetica, not embedded).
std::string only_font(const fs::path& pdf) {
  std::istringstream lines(testing::pdffonts(pdf));
  std::string line, found;
  for (int i = 0; std::getline(lines, line); ++i) {
    if (i < 2 || line.empty() || line.find(" yes ") == std::string::npos) continue;
    EXPECT_TRUE(found.empty()) << testing::pdffonts(pdf);
    found = line;
  }
  return found;
}

// Pixels that differ by more than a quarter of the range in a channel.
int differing_pixels(const testing::RgbImage& a, const testing::RgbImage& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int count = 0;
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(a.rgb[i + c] - b.rgb[i + c]) > 64) {
        ++count;
        break;
      }
    }
  }
  return count;
}

// Dark pixels of `a` with no dark pixel of `b` at or next to them: glyphs
// placed a fraction of a pixel apart leave few, other glyphs many.
int unmatched_dark(const testing::RgbImage& a, const testing::RgbImage& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  auto dark = [](const testing::RgbImage& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width && y < image.height &&
           image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3] < 128;
  };
  int count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (!dark(a, x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        for (int dx = -1; dx <= 1 && !near; ++dx) near = dark(b, x + dx, y + dy);
      }
      count += !near;
    }
  }
  return count;
}

int dark_pixels(const testing::RgbImage& image) {
  int count = 0;
  for (std::size_t i = 0; i < image.rgb.size(); i += 3) count += image.rgb[i] < 128;
  return count;
}

std::string saved(const OwnedDocument& document) {
  BufferWriter writer;
  PdfiumLock lock;
  EXPECT_TRUE(save_document_to_writer(lock, document.loaded(), writer).has_value());
  return std::string(writer.bytes().begin(), writer.bytes().end());
}

struct NewTextCase {
  fs::path font;
  std::string text;
  std::string type;  // pdffonts' type column
};

class CffNewText : public ::testing::TestWithParam<NewTextCase> {};

// Text placed in a font embeds it under the type of its outlines, still
// cut to the text's glyphs, and every reader shows the glyphs the engine
// showed before the font was written anew.
TEST_P(CffNewText, IsEmbeddedUnderTheTypeOfItsOutlinesShowingTheSameGlyphs) {
  const NewTextCase& test = GetParam();
  auto file = fonts::load_font_file(test.font.string());
  ASSERT_TRUE(file) << test.font;
  auto document = testing::open_test_page({});
  ASSERT_TRUE(document);
  ASSERT_TRUE(add_text(*document, 0, test.text, TextFont{file->name, file->bytes}, 36, 72, 650, {0, 0, 0}));

  testing::TempDir dir;
  testing::write_file(dir / "saved.pdf", saved(*document));
  // The file as the engine writes it, fonts untouched.
  auto& placed = document->loaded_mut().placed_fonts();
  std::vector<std::vector<std::uint64_t>> kept;
  for (PlacedFont& font : placed) kept.push_back(std::exchange(font.cff_programs, {}));
  testing::write_file(dir / "engine.pdf", saved(*document));
  for (std::size_t i = 0; i < placed.size(); ++i) placed[i].cff_programs = kept[i];

  const std::string font = only_font(dir / "saved.pdf");
  EXPECT_EQ(type_of(font), test.type) << font;
  EXPECT_NE(font.find(" yes yes yes "), std::string::npos) << font;  // embedded, cut, ToUnicode
  EXPECT_EQ(testing::qpdf_problems(dir / "saved.pdf"), "");
  EXPECT_EQ(testing::poppler_complaints(dir / "saved.pdf"), "");
  EXPECT_NE(testing::text_with_poppler(dir / "saved.pdf").find(test.text), std::string::npos);

  for (const bool poppler : {true, false}) {
    auto render = [&](const fs::path& pdf) {
      return poppler ? testing::render_with_poppler(pdf, 0, 72) : testing::render_with_engine(pdf, 0, 72);
    };
    const auto before = render(dir / "engine.pdf");
    const auto after = render(dir / "saved.pdf");
    ASSERT_TRUE(before && after);
    EXPECT_GT(dark_pixels(*after), 200);
    if (poppler) {
      EXPECT_EQ(differing_pixels(*before, *after), 0);
    }
    // The engine hints a CFF font otherwise: the same glyphs move by a
    // fraction of a pixel at their edges.
    EXPECT_LT(unmatched_dark(*after, *before), dark_pixels(*after) / 50)
        << (poppler ? "poppler" : "the engine");
    EXPECT_LT(unmatched_dark(*before, *after), dark_pixels(*after) / 50)
        << (poppler ? "poppler" : "the engine");
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, CffNewText,
                         ::testing::Values(NewTextCase{kP052, "Quartz glyph jumps", "CID Type 0C"},
                                           NewTextCase{kNotoCjk, "中文字体测试", "CID Type 0C"},
                                           NewTextCase{kDejaVu, "Quartz glyph jumps", "CID TrueType"}));

// Text placed in a font with CFF2 outlines, which no PDF reader need know,
// is embedded as a CID-keyed CFF font cut to its glyphs, and every reader
// draws it as it draws the same text in the same font with CFF outlines.
class Cff2NewText : public ::testing::TestWithParam<const char*> {};

TEST_P(Cff2NewText, IsEmbeddedAsCffShowingTheGlyphsOfTheCffFont) {
  const std::string text = "Съешь же ещё Quartz glyph jumps";
  testing::TempDir dir;
  for (const auto& [font_path, name] :
       {std::pair{kFonts / GetParam(), "cff2.pdf"}, std::pair{kNimbusSans, "cff.pdf"}}) {
    auto file = fonts::load_font_file(font_path.string());
    ASSERT_TRUE(file) << font_path;
    auto document = testing::open_test_page({});
    ASSERT_TRUE(document);
    ASSERT_TRUE(add_text(*document, 0, text, TextFont{file->name, file->bytes}, 30, 40, 650, {0, 0, 0}));
    testing::write_file(dir / name, saved(*document));
  }
  const fs::path pdf = dir / "cff2.pdf";
  const std::string font = only_font(pdf);
  EXPECT_EQ(type_of(font), "CID Type 0C") << font;
  EXPECT_EQ(font.find('+'), 6u) << font;                             // a subset's name
  EXPECT_NE(font.find(" yes yes yes "), std::string::npos) << font;  // embedded, cut, ToUnicode
  EXPECT_EQ(testing::qpdf_problems(pdf), "");
  EXPECT_EQ(testing::poppler_complaints(pdf), "");
  EXPECT_NE(testing::text_with_poppler(pdf).find(text), std::string::npos);
  for (const bool poppler : {true, false}) {
    auto render = [&](const fs::path& file) {
      return poppler ? testing::render_with_poppler(file, 0, 100) : testing::render_with_engine(file, 0, 100);
    };
    const auto cff2 = render(pdf);
    const auto cff = render(dir / "cff.pdf");
    ASSERT_TRUE(cff2 && cff);
    EXPECT_GT(dark_pixels(*cff2), 1000);
    // Hints aside (the CFF font has them), the same glyphs at the same places.
    EXPECT_LT(unmatched_dark(*cff2, *cff), dark_pixels(*cff2) / 50) << (poppler ? "poppler" : "the engine");
    EXPECT_LT(unmatched_dark(*cff, *cff2), dark_pixels(*cff2) / 50) << (poppler ? "poppler" : "the engine");
  }
}

// Drawn anew without subroutines or hints; cut with its subroutines and
// hints kept; a variable font whose charstrings blend; drawn at 2048 units
// to the em, which its FontMatrix says.
INSTANTIATE_TEST_SUITE_P(Fonts, Cff2NewText,
                         ::testing::Values("nimbus-sans-cff2.otf", "nimbus-sans-cff2-subrs.otf",
                                           "nimbus-sans-cff2-variable.otf", "nimbus-sans-cff2-2048.otf"));

// A font whose CFF2 outlines cannot be read whole is refused for placing
// text, saying why, and the page is left as it was.
TEST(Cff2Font, DamagedOutlinesAreRefusedAndNothingIsPlaced) {
  const std::array<std::uint8_t, 2> kFdArrayOperator{12, 36};
  auto file = fonts::load_font_file(kNimbusCff2.string());
  ASSERT_TRUE(file);
  const fonts::TableInFile cff2 = fonts::find_table_in_file(file->bytes, "CFF2");
  ASSERT_EQ(cff2.outcome, fonts::TableLookup::Found);
  // The FDArray offset (a 5-byte integer before 12 36 in the Top DICT) sent past the table.
  const fonts::Bytes top = cff2.table.subspan(5, fonts::u16_at(cff2.table, 3));
  const auto fd_array = std::search(top.begin(), top.end(), kFdArrayOperator.begin(), kFdArrayOperator.end());
  ASSERT_NE(fd_array, top.end());
  const std::size_t at = static_cast<std::size_t>(&*fd_array - file->bytes.data());
  ASSERT_EQ(file->bytes[at - 5], 29);
  file->bytes[at - 4] = 0x7F;
  auto document = testing::open_test_page({});
  ASSERT_TRUE(document);
  const std::string before = saved(*document);
  const auto placed =
      add_text(*document, 0, "Quartz", TextFont{file->name, file->bytes}, 30, 40, 650, {0, 0, 0});
  ASSERT_FALSE(placed);
  EXPECT_NE(placed.error().message().find("контуры CFF2 повреждены"), std::string::npos)
      << placed.error().message();
  EXPECT_NE(placed.error().message().find("выберите другой шрифт"), std::string::npos);
  EXPECT_EQ(saved(*document), before);
}

// Fonts whose every glyph unfolds just under what one glyph may take
// (tests/fixtures/fonts/make-nimbus-sans-cff2-unfolding.py), which the
// subsetter gives up on: text placed in them embeds a cut whose CFF program
// holds the outlines of the text's glyphs alone, every other glyph a byte
// or two; a text of more glyphs than the font's budget lets unfold is
// refused saying why, and the page is left as it was.
struct UnfoldingCase {
  const char* file;
  std::size_t glyph_bytes;  // one glyph's outline written as CFF
};

class Cff2UnfoldingFont : public ::testing::TestWithParam<UnfoldingCase> {};

TEST_P(Cff2UnfoldingFont, EmbedsOnlyTheTextsGlyphsOrIsRefused) {
  auto file = fonts::load_font_file((kFonts / GetParam().file).string());
  ASSERT_TRUE(file);
  const std::u32string text = U"Hello";  // four glyphs
  const auto cut = fonts::subset_font(file->bytes, text);
  ASSERT_TRUE(cut) << cut.error();
  const auto outlines = fonts::read_cff_outlines(*cut);
  ASSERT_TRUE(outlines && *outlines);
  // .notdef and the four glyphs whole; 1,200 glyphs at most, each its end and its offset.
  EXPECT_GE((*outlines)->table.size(), 5 * GetParam().glyph_bytes);
  EXPECT_LE((*outlines)->table.size(), 5 * (GetParam().glyph_bytes + 8) + 1200 * 8);

  testing::TempDir dir;
  auto document = testing::open_test_page({});
  ASSERT_TRUE(document);
  ASSERT_TRUE(add_text(*document, 0, "Hello", TextFont{file->name, file->bytes}, 30, 40, 650, {0, 0, 0}));
  const std::string before = saved(*document);
  testing::write_file(dir / "hello.pdf", before);
  const std::string font = only_font(dir / "hello.pdf");
  EXPECT_EQ(type_of(font), "CID Type 0C") << font;
  EXPECT_EQ(font.find('+'), 6u) << font;
  EXPECT_EQ(testing::qpdf_problems(dir / "hello.pdf"), "");
  EXPECT_NE(testing::text_with_poppler(dir / "hello.pdf").find("Hello"), std::string::npos);

  // Every printable ASCII character: 94 glyphs, past the budget of the
  // font whose glyphs each read a million numbers and operators.
  std::string many;
  for (char c = '!'; c <= '~'; ++c) many += c;
  const auto placed = add_text(*document, 0, many, TextFont{file->name, file->bytes}, 30, 40, 600, {0, 0, 0});
  if (GetParam().glyph_bytes > 1) {
    EXPECT_TRUE(placed);
    return;
  }
  ASSERT_FALSE(placed);
  EXPECT_EQ(
      placed.error().message(),
      "шрифт нельзя встроить в PDF (контуры CFF2 повреждены: глифы шрифта разворачиваются слишком долго); "
      "выберите другой шрифт");
  EXPECT_EQ(saved(*document), before);
}

INSTANTIATE_TEST_SUITE_P(Fonts, Cff2UnfoldingFont,
                         ::testing::Values(UnfoldingCase{"nimbus-sans-cff2-unfolding.otf", 1},
                                           UnfoldingCase{"nimbus-sans-cff2-long-glyphs.otf", 59833}));

// A form answer whose characters only a font with CFF outlines has (among
// the fonts answers are set in first) embeds that font as a CFF font.
TEST(CffFormAnswer, IsDrawnInACffFontEmbeddedUnderItsType) {
  testing::TempDir dir;
  testing::write_file(dir / "form.pdf", testing::make_form_pdf());
  EditPlan plan = testing::whole_document_plan(1);
  plan.fills = {{"name", "㉑㉒㉓"}};
  ASSERT_TRUE(testing::save_plan_of(dir / "form.pdf", plan, dir / "out.pdf"));

  const std::string fonts = testing::pdffonts(dir / "out.pdf");
  EXPECT_NE(fonts.find("NotoSansCJK"), std::string::npos) << fonts;
  std::istringstream lines(fonts);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("NotoSansCJK") == std::string::npos) continue;
    EXPECT_EQ(type_of(line), "CID Type 0C") << line;
    EXPECT_NE(line.find(" yes yes yes "), std::string::npos) << line;
  }
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
  EXPECT_EQ(testing::poppler_complaints(dir / "out.pdf"), "");
  EXPECT_NE(testing::text_with_mupdf(dir / "out.pdf").find("㉑㉒㉓"), std::string::npos);
  const auto poppler = testing::render_with_poppler(dir / "out.pdf", 0, 72);
  const auto engine = testing::render_with_engine(dir / "out.pdf", 0, 72);
  ASSERT_TRUE(poppler && engine);
  EXPECT_GT(dark_pixels(*poppler), 100);
  // Both readers draw the same glyphs (up to their edges).
  EXPECT_LT(unmatched_dark(*poppler, *engine), dark_pixels(*poppler) / 20);
  EXPECT_LT(unmatched_dark(*engine, *poppler), dark_pixels(*poppler) / 20);
}

// A file the fonts pass cannot read, or with no font of its own making,
// is left byte for byte.
TEST(CffFontTypes, LeavesOtherFilesAsTheyAre) {
  const std::string form = testing::make_form_pdf();
  for (const std::string& text : {form, std::string("%PDF-1.7\nnot a file")}) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const auto before = bytes;
    EXPECT_EQ(retype_cff_fonts(bytes, std::vector<std::uint64_t>{1, 2, 3}), 0u);
    EXPECT_EQ(bytes, before);
  }
}

}  // namespace
}  // namespace tavorin::pdf
