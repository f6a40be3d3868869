#include "compose/cff_font_types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "compose/save_document.h"
#include "fonts/font_file_loading.h"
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
