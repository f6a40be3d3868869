/*
 * Tests load_font_file on files written to a temporary folder: built fonts and collections, broken
 * and non-font files, a FIFO, a missing path, a folder, and sparse files at and just past the size
 * limit. Errors are compared by their displayed text, in which every Malformed error starts with
 * the text held in `prefix` below.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fonts/font_file_loading.h"
#include "testing/font_blobs.h"
#include "testing/test_support.h"

namespace tavorin::fonts {
namespace {

namespace fs = std::filesystem;
using testing::Blob;
using testing::TempDir;
using testing::write_blob;

TEST(FontFileLoading, AnswersTheFamilyNameAndTheWholeFile) {
  TempDir dir;
  // A font with a family name and a Latin character map; the bytes read back must equal the blob
  // exactly.
  const Blob font =
      testing::make_font({{"name", testing::family_name_table("Inter")}, {"cmap", testing::latin_cmap()}});
  write_blob(dir / "inter.ttf", font);
  const auto loaded = load_font_file((dir / "inter.ttf").string());
  ASSERT_TRUE(loaded) << loaded.error().display();
  EXPECT_EQ(loaded->name, "Inter");
  EXPECT_EQ(loaded->bytes, font);
}

TEST(FontFileLoading, FallsBackToFullNameThenToTheFileStem) {
  TempDir dir;
  write_blob(
      dir / "full.ttf",
      testing::make_font({{"name", testing::make_name_table({{3, 1, 4, testing::utf16be("Full Name")}})}}));
  // With no name table at all, the file name without its extension is used.
  write_blob(dir / "Nameless.otf", testing::make_font({{"cmap", testing::latin_cmap()}}));
  EXPECT_EQ(load_font_file((dir / "full.ttf").string())->name, "Full Name");
  EXPECT_EQ(load_font_file((dir / "Nameless.otf").string())->name, "Nameless");
}

TEST(FontFileLoading, ReadsTheFirstFontOfACollection) {
  TempDir dir;
  // Two fonts in one collection; only the first one's name is read.
  write_blob(dir / "pair.ttc", testing::make_collection({{{"name", testing::family_name_table("First")}},
                                                         {{"name", testing::family_name_table("Second")}}}));
  EXPECT_EQ(load_font_file((dir / "pair.ttc").string())->name, "First");
}

TEST(FontFileLoading, RefusesWhatIsNotAReadableFont) {
  TempDir dir;
  write_blob(dir / "empty.ttf", {});
  testing::write_file(dir / "Foo.ttf", "just some text, not a font at all");
  Blob truncated = testing::make_font({{"name", testing::family_name_table("Cut")}});
  // Dropping the last 4 bytes leaves the last table running past the end of the file.
  truncated.resize(truncated.size() - 4);
  write_blob(dir / "cut.ttf", truncated);
  // A collection header that lists zero fonts.
  write_blob(dir / "zero.ttc", {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // The FIFO opens without blocking and is refused as not a regular file, with the same text as a
  // file that is not a font.
  ASSERT_EQ(::mkfifo((dir / "pipe.ttf").c_str(), 0600), 0);

  auto error_of = [&](const char* name) {
    auto result = load_font_file((dir / name).string());
    return result ? std::string("loaded") : result.error().display();
  };
  const std::string prefix = "файл повреждён или не является PDF: ";
  EXPECT_EQ(error_of("empty.ttf"), prefix + "файл шрифта пуст: " + (dir / "empty.ttf").string());
  for (const char* name : {"Foo.ttf", "cut.ttf", "zero.ttc", "pipe.ttf"}) {
    EXPECT_EQ(error_of(name),
              prefix + "файл не является шрифтом TrueType или OpenType: " + (dir / name).string())
        << name;
  }
  // A missing file gives an Io error with the system's reason and no Malformed prefix.
  EXPECT_EQ(error_of("missing.ttf"), "не удалось открыть файл: нет такого файла или папки");
  fs::create_directory(dir / "folder.ttf");
  // A folder named like a font is refused through the EISDIR reason.
  EXPECT_EQ(error_of("folder.ttf"), "не удалось открыть файл: это папка, а не файл");
}

TEST(FontFileLoading, RefusesAFileOver64MiBBeforeReadingIt) {
  TempDir dir;
  const Blob font = testing::make_font({{"name", testing::family_name_table("Huge")}});
  for (const char* name : {"limit.ttf", "over.ttf"}) write_blob(dir / name, font);
  // Sparse files: a real font padded to the limit, and one byte more.
  fs::resize_file(dir / "limit.ttf", kMaxFontFileSize);
  fs::resize_file(dir / "over.ttf", kMaxFontFileSize + 1);
  const auto at_limit = load_font_file((dir / "limit.ttf").string());
  ASSERT_TRUE(at_limit) << at_limit.error().display();
  EXPECT_EQ(at_limit->name, "Huge");
  // The file at the limit is read whole, padding included.
  EXPECT_EQ(at_limit->bytes.size(), 64u * 1024 * 1024);
  const auto over = load_font_file((dir / "over.ttf").string());
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().display(),
            "файл повреждён или не является PDF: файл шрифта слишком велик (больше 64 МиБ): " +
                (dir / "over.ttf").string());
}

}  // namespace
}  // namespace tavorin::fonts
