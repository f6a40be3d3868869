/*
 * Tests scan_font_dir and read_font_file_entry on fonts built in a temporary folder: extension
 * rules, the fields of an entry, the depth and symbolic-link limits, files that are passed over,
 * collections, the caps on table reads, and the regular-face rule for styles. The `scan` helper
 * sorts by full path because readdir order is not fixed, so expected lists follow the byte order
 * of paths. One test forks a child under a small address-space limit to show that a large claimed
 * table takes no buffer.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "fonts/font_folder_scan.h"
#include "testing/font_blobs.h"
#include "testing/test_support.h"

namespace tavorin::fonts {
namespace {

namespace fs = std::filesystem;
using testing::Blob;
using testing::TempDir;
using testing::write_blob;

Blob simple_font(const std::string& family) {
  // A font with a family name and a Latin character map, used wherever a file only needs to be
  // listed.
  return testing::make_font({{"name", testing::family_name_table(family)}, {"cmap", testing::latin_cmap()}});
}

std::vector<FontEntry> scan(const fs::path& folder) {
  std::vector<FontEntry> entries;
  scan_font_dir(folder.string(), 0, entries);
  // Sorting by path makes results independent of the order readdir gives.
  std::sort(entries.begin(), entries.end(),
            [](const FontEntry& a, const FontEntry& b) { return a.path < b.path; });
  return entries;
}

std::vector<std::string> file_names(const std::vector<FontEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(fs::path(e.path).filename().string());
  return names;
}

TEST(FontFolderScan, ReadsFontExtensionsInAnyCaseOnly) {
  TempDir dir;
  // Only A, B and C pass: "ttf2", "dfont" and "woff" are other extensions, "F." has an empty one,
  // ".ttf" begins with its dot, and "H" has none.
  for (const char* name : {"A.TTF", "B.Otf", "C.ttc", "D.ttf2", "E.dfont", "F.", ".ttf", "G.woff", "H"}) {
    write_blob(dir / name, simple_font("Family"));
  }
  EXPECT_EQ(file_names(scan(dir.path())), (std::vector<std::string>{"A.TTF", "B.Otf", "C.ttc"}));
}

TEST(FontFolderScan, EntryCarriesFamilyPathStyleAndCyrillic) {
  TempDir dir;
  write_blob(
      dir / "Serif Bold.ttf",
      testing::make_font({{"name", testing::family_name_table("Serif")},
                          {"cmap", testing::make_cmap({testing::make_format4({{0x401, 0x451, 1, {}}})})}}));
  const auto entries = scan(dir.path());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], (FontEntry{"Serif", (dir.path() / "Serif Bold.ttf").string(), "Bold", true, false}));

  // The folder given with a trailing slash gets no second one.
  std::vector<FontEntry> again;
  // join_path adds no second slash after the trailing one.
  scan_font_dir(dir.path().string() + "/", 0, again);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].path, (dir.path() / "Serif Bold.ttf").string());
}

TEST(FontFolderScan, DescendsThreeLevelsAndIntoFoldersNamedLikeFonts) {
  TempDir dir;
  write_blob(dir / "a/b/c/Deep3.ttf", simple_font("Deep3"));
  // a, b and c are depths 1 to 3; d would be depth 4, so Deep4 is never reached.
  write_blob(dir / "a/b/c/d/Deep4.ttf", simple_font("Deep4"));
  // A folder named like a font is descended, not read as a file.
  write_blob(dir / "folder.ttf/Inside.ttf", simple_font("Inside"));
  EXPECT_EQ(file_names(scan(dir.path())), (std::vector<std::string>{"Deep3.ttf", "Inside.ttf"}));
}

TEST(FontFolderScan, SymbolicLinkCyclesEndAtTheDepthLimit) {
  TempDir dir;
  write_blob(dir / "Loop.ttf", simple_font("Loop"));
  // A link back to the folder itself: Loop.ttf is found in the folder, under self, self/self and
  // self/self/self, and the next level is depth 4.
  fs::create_directory_symlink(dir.path(), dir / "self");
  // The folder and three levels of the loop below it: four copies.
  EXPECT_EQ(scan(dir.path()).size(), 4u);
}

TEST(FontFolderScan, FifosBadNamesAndBrokenFilesArePassedOver) {
  TempDir dir;
  // Not a regular file, so it is never read.
  ASSERT_EQ(::mkfifo((dir / "pipe.ttf").c_str(), 0600), 0);
  // A name that is not valid UTF-8 is skipped before it is opened.
  write_blob(dir / "Bad\xFF.ttf", simple_font("Bad"));
  write_blob(dir / "Empty.ttf", {});
  Blob truncated = simple_font("Truncated");
  // 30 bytes end inside the table directory, so the records cannot be read.
  truncated.resize(30);
  write_blob(dir / "Truncated.ttf", truncated);
  // No 'name' table, so there is no family name.
  write_blob(dir / "NoName.ttf", testing::make_font({{"cmap", testing::latin_cmap()}}));
  Blob no_tables = simple_font("None");
  // Byte 4 of the directory is the table count, set to 0 here and to 513 below.
  testing::put_u16_at(no_tables, 4, 0);
  write_blob(dir / "NoTables.ttf", no_tables);
  Blob too_many = simple_font("Many");
  testing::put_u16_at(too_many, 4, 513);
  write_blob(dir / "TooMany.ttf", too_many);
  // A collection header that lists zero fonts and ends before any font offset.
  Blob zero_fonts = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0};
  write_blob(dir / "ZeroFonts.ttc", zero_fonts);
  write_blob(dir / "Good.ttf", simple_font("Good"));
  EXPECT_EQ(file_names(scan(dir.path())), (std::vector<std::string>{"Good.ttf"}));
}

TEST(FontFolderScan, FontWithoutCharacterMapIsListedWithoutCyrillic) {
  TempDir dir;
  write_blob(dir / "Plain.ttf", testing::make_font({{"name", testing::family_name_table("Plain")}}));
  const auto entries = scan(dir.path());
  ASSERT_EQ(entries.size(), 1u);
  // Without a 'cmap' table the entry is still made, with cyrillic false.
  EXPECT_FALSE(entries[0].cyrillic);
}

TEST(FontFolderScan, CollectionGivesOneEntryFromItsFirstFont) {
  TempDir dir;
  write_blob(dir / "Pair.ttc", testing::make_collection({{{"name", testing::family_name_table("First")}},
                                                         {{"name", testing::family_name_table("Second")}}}));
  const auto entries = scan(dir.path());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "First");
}

TEST(FontFolderScan, NameTableIsReadInItsFirstMebibyte) {
  TempDir dir;
  Blob big_name = testing::family_name_table("Big");
  // The table is padded to 2 MiB; only its first MiB is read, and the family name near its start
  // is still found.
  big_name.resize(2 * 1024 * 1024, 0);
  write_blob(dir / "Big.ttf", testing::make_font({{"name", big_name}}));
  // A record claiming 2 MB in a file that ends well before the first MiB.
  Blob claims = testing::make_font({{"name", testing::family_name_table("Claims")}});
  // Byte 24 is the length field of the only table record: claiming 2 MiB makes the capped 1 MiB
  // read run past the end of the short file, so the file is dropped.
  testing::put_u32_at(claims, 12 + 12, 2 * 1024 * 1024);
  write_blob(dir / "Claims.ttf", claims);
  EXPECT_EQ(file_names(scan(dir.path())), (std::vector<std::string>{"Big.ttf"}));
}

// A short file whose character map record claims 4 MiB is read without
// taking a buffer for bytes it does not hold: a child process whose address
// space has no room for that buffer reads it.
TEST(FontFolderScan, AShortFileClaimingALargeTableTakesNoBufferForIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  TempDir dir;
  Blob claims =
      testing::make_font({{"name", testing::family_name_table("Claims")}, {"cmap", testing::latin_cmap()}});
  // Byte 40 is the length field of the second table record, set to the full 4 MiB cap.
  testing::put_u32_at(claims, 12 + 16 + 12, kMaxCmapTableRead);
  write_blob(dir / "Claims.ttf", claims);
  const std::string path = (dir / "Claims.ttf").string();
  const pid_t child = ::fork();
  if (child == 0) {
    std::size_t pages = 0;
    // The first field of statm is the process's total size in pages.
    std::ifstream("/proc/self/statm") >> pages;
    // The limit is the current address space plus 2 MiB, too little for a 4 MiB buffer, so an
    // allocation for the claimed table would fail.
    const rlim_t room = pages * ::sysconf(_SC_PAGESIZE) + (2u << 20);
    const rlimit limit{room, room};
    // Exit code 2 tells a failed setrlimit apart from a wrong result, which exits with 1.
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
    const auto entry = read_font_file_entry(path);
    ::_exit(entry && entry->name == "Claims" && !entry->cyrillic ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child passes only when it finished normally with 0: the entry has the family name and, its
  // character map unreadable, no Cyrillic.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
#endif
}

TEST(FontFolderScan, RegularFaceIsToldByTheFontWhenTheFileNameCannot) {
  TempDir dir;
  auto face = [](const char* subfamily) {
    // Name ID 1 is the family and ID 2 the subfamily.
    return testing::make_font({{"name", testing::make_name_table({{3, 1, 1, testing::utf16be("Sans Face")},
                                                                  {3, 1, 2, testing::utf16be(subfamily)}})}});
  };
  // "SansFace" does not begin with "Sans Face", so the subfamily is asked; "Book" reads as regular
  // and the style is dropped.
  write_blob(dir / "SansFace.ttf", face("Book"));
  // A subfamily of "Bold" is not regular, so the file-name style "SansFace-Bold" stays.
  write_blob(dir / "SansFace-Bold.ttf", face("Bold"));
  write_blob(dir / "os2/SansFace-Regular.ttf",
             testing::make_font({{"name", testing::family_name_table("Sans Face")},
                                 {"OS/2", testing::make_os2(400, 1u << 6)}}));
  write_blob(dir / "os2/SansFace-Light.ttf",
             testing::make_font(
                 {{"name", testing::family_name_table("Sans Face")}, {"OS/2", testing::make_os2(300, 0)}}));
  // Without anything in the font, the file name's stem stays the style.
  write_blob(dir / "silent/sansface.ttf", simple_font("Sans Face"));
  const auto entries = scan(dir.path());
  std::vector<std::optional<std::string>> styles;
  for (const auto& e : entries) styles.push_back(e.style);
  // '-' sorts before '.', and the top folder's files, starting with upper-case 'S', sort before
  // "os2" and "silent".
  EXPECT_EQ(file_names(entries),
            (std::vector<std::string>{"SansFace-Bold.ttf", "SansFace.ttf", "SansFace-Light.ttf",
                                      "SansFace-Regular.ttf", "sansface.ttf"}));
  EXPECT_EQ(styles, (std::vector<std::optional<std::string>>{"SansFace-Bold", std::nullopt, "SansFace-Light",
                                                             std::nullopt, "sansface"}));
}

}  // namespace
}  // namespace tavorin::fonts
