/*
 * Tests the candidate order of find_pdfium_library. Existence alone decides, so each library is a
 * one-byte placeholder and nothing is ever loaded. The order is: environment value, executable
 * folder, its lib subfolder, the source tree's vendor folder, then the working folder and up to
 * five of its ancestors.
 */
#include <gtest/gtest.h>

#include "engine/pdfium_engine.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

// Creates the folder and a dummy libpdfium.so; the search only checks that the path exists.
fs::path put_library(const fs::path& folder) {
  fs::create_directories(folder);
  write_file(folder / "libpdfium.so", "x");
  return folder / "libpdfium.so";
}

TEST(LibrarySearch, MissingEnvironmentPathFallsThroughToExecutableFolder) {
  TempDir dir;
  const fs::path exe_lib = put_library(dir / "bin");
  // The environment path names a file that does not exist, so the search moves on to the
  // executable folder.
  LibrarySearchPlaces places{(dir / "nothing-here.so").string(), dir / "bin", {}, {}};
  EXPECT_EQ(find_pdfium_library(places), exe_lib);
}

TEST(LibrarySearch, ExistingEnvironmentPathWinsWhateverItIs) {
  TempDir dir;
  put_library(dir / "bin");
  write_file(dir / "not-a-library.txt", "hello");
  LibrarySearchPlaces places{(dir / "not-a-library.txt").string(), dir / "bin", {}, {}};
  // The text file is returned even though it is no library, because existence is the only test.
  EXPECT_EQ(find_pdfium_library(places), dir / "not-a-library.txt");
}

TEST(LibrarySearch, ExecutableFolderThenItsLibFolderThenSourceTree) {
  TempDir dir;
  const fs::path in_lib = put_library(dir / "bin" / "lib");
  const fs::path in_source = put_library(dir / "src" / "vendor" / "pdfium" / "linux-x64" / "bin");
  LibrarySearchPlaces places{std::nullopt, dir / "bin", dir / "src", {}};
  EXPECT_EQ(find_pdfium_library(places), in_lib);
  fs::remove(in_lib);
  EXPECT_EQ(find_pdfium_library(places), in_source);
  // lib/ is preferred over bin/ under the same vendor folder.
  const fs::path in_source_lib = put_library(dir / "src" / "vendor" / "pdfium" / "linux-x64" / "lib");
  EXPECT_EQ(find_pdfium_library(places), in_source_lib);
}

TEST(LibrarySearch, WalksUpFiveAncestorsOfTheWorkingFolderButNotSix) {
  TempDir dir;
  const fs::path deep = dir / "a" / "b" / "c" / "d" / "e" / "f";
  fs::create_directories(deep);
  // Fifth ancestor of `deep` is dir/a.
  const fs::path fifth = put_library(dir / "a" / "vendor" / "pdfium" / "linux-x64" / "lib");
  // The walk visits depths 0 to 5: deep itself, then f's parents e, d, c, b and a. So dir/a is the
  // last folder whose vendor tree is searched, and dir, one level further up, is never reached.
  LibrarySearchPlaces places{std::nullopt, {}, {}, deep};
  EXPECT_EQ(find_pdfium_library(places), fifth);

  fs::remove_all(dir / "a" / "vendor");
  put_library(dir.path() / "vendor" / "pdfium" / "linux-x64" / "lib");  // sixth ancestor
  EXPECT_EQ(find_pdfium_library(places), std::nullopt);
}

TEST(LibrarySearch, NothingAnywhereFindsNothing) {
  // Default places have every field absent or empty, so no candidate is built at all.
  EXPECT_EQ(find_pdfium_library(LibrarySearchPlaces{}), std::nullopt);
}

}  // namespace
}  // namespace tavorin::pdf
