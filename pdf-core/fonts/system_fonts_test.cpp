/*
 * Checks the font list's order and its removal of duplicates: first path comparison on its own,
 * then scan_font_folders over temporary folders of generated fonts that hold only a family name,
 * and last the fonts installed on the machine.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fonts/system_fonts.h"
#include "testing/font_blobs.h"
#include "testing/test_support.h"

namespace tavorin::fonts {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

void write_font(const fs::path& path, const std::string& family) {
  // Each file is a generated font whose only table is a name table with the given family.
  testing::write_blob(path, testing::make_font({{"name", testing::family_name_table(family)}}));
}

TEST(SystemFonts, PathsCompareComponentByComponent) {
  EXPECT_TRUE(path_components_before("/Library/Fonts/A/B.ttf", "/Library/Fonts/A-B.ttf"));
  EXPECT_FALSE(path_components_before("/Library/Fonts/A-B.ttf", "/Library/Fonts/A/B.ttf"));
  EXPECT_TRUE(path_components_before("/z.ttf", "a.ttf"));  // absolute first
  EXPECT_TRUE(path_components_before("/a/b", "/a/b/c"));
  EXPECT_FALSE(path_components_before("/a/b", "/a/b"));
}

TEST(SystemFonts, OneEntryPerFamilyPreferringTheStylelessFile) {
  TempDir dir;
  write_font(dir / "Arial.ttf", "Arial");
  write_font(dir / "Arial Bold.ttf", "Arial");
  write_font(dir / "Arial-Italic.ttf", "Arial");
  write_font(dir / "Zed Bold.ttf", "Zed");
  write_font(dir / "Zed Italic.ttf", "Zed");
  // Names compare as bytes: "Arial" precedes "Arial " as its prefix, and capitals precede small
  // letters, so four distinct families remain.
  write_font(dir / "lower.ttf", "arial");
  write_font(dir / "spaced.ttf", "Arial ");
  const auto fonts = scan_font_folders({dir.path().string()});
  ASSERT_EQ(fonts.size(), 4u);
  // Of the three Arial files, the one without a style wins.
  EXPECT_EQ(fonts[0], (FontEntry{"Arial", (dir / "Arial.ttf").string(), std::nullopt, false}));
  EXPECT_EQ(fonts[1].name, "Arial ");
  // Zed has no file without a style, so path order picks "Zed Bold.ttf" before "Zed Italic.ttf".
  EXPECT_EQ(fonts[2], (FontEntry{"Zed", (dir / "Zed Bold.ttf").string(), "Bold", false}));
  EXPECT_EQ(fonts[3].name, "arial");  // small letters after capitals
}

TEST(SystemFonts, AFontMetTwiceIsListedOnceAndTheFirstFolderInPathOrderWins) {
  TempDir dir;
  write_font(dir / "System/Supplemental/Extra.ttf", "Extra");
  write_font(dir / "System/Same.ttf", "Same");
  write_font(dir / "Library/Same.ttf", "Same");
  // Extra is reached under System and again under System/Supplemental, and Same lies in two
  // folders; the missing folder is skipped without failing.
  const auto fonts = scan_font_folders({(dir / "System").string(), (dir / "System/Supplemental").string(),
                                        (dir / "Library").string(), (dir / "missing").string()});
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[0].path, (dir / "System/Supplemental/Extra.ttf").string());
  // Between the two Same files, path order decides: "Library" comes before "System".
  EXPECT_EQ(fonts[1].path, (dir / "Library/Same.ttf").string());
}

TEST(SystemFonts, NoReadableFolderGivesAnEmptyList) {
  EXPECT_TRUE(scan_font_folders({"/nonexistent-font-folder"}).empty());
}

// The Debian font packages the project installs: packaged file names drop
// the family's spaces, and the regular face must still win.
TEST(SystemFonts, InstalledFamiliesResolveToTheirRegularFaces) {
  // The result depends on the fonts installed on the machine running the test.
  const auto fonts = scan_system_fonts();
  auto find = [&](const std::string& name) -> const FontEntry* {
    for (const auto& f : fonts) {
      if (f.name == name) return &f;
    }
    return nullptr;
  };
  struct Case {
    const char* family;
    const char* file;
  };
  for (const Case& c :
       {Case{"DejaVu Sans", "DejaVuSans.ttf"}, Case{"DejaVu Serif", "DejaVuSerif.ttf"},
        Case{"DejaVu Sans Mono", "DejaVuSansMono.ttf"}, Case{"Liberation Sans", "LiberationSans-Regular.ttf"},
        Case{"Noto Sans", "NotoSans-Regular.ttf"}}) {
    const FontEntry* entry = find(c.family);
    ASSERT_NE(entry, nullptr) << c.family;
    EXPECT_EQ(fs::path(entry->path).filename(), c.file) << c.family;
    EXPECT_EQ(entry->style, std::nullopt) << c.family;
    EXPECT_TRUE(entry->cyrillic) << c.family;
  }
  // Strictly increasing names show the list is sorted and holds one entry per family.
  for (std::size_t i = 1; i < fonts.size(); ++i) EXPECT_LT(fonts[i - 1].name, fonts[i].name);
}

}  // namespace
}  // namespace tavorin::fonts
