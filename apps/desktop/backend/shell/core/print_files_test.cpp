#include "core/print_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "testing/test_support.h"

namespace tavorin::shell {
namespace {

namespace fs = std::filesystem;

TEST(PrintFiles, HandsOutPrivatePathsAndRemovesOnlyThose) {
  const tavorin::testing::TempDir temp;
  const fs::path root = temp.path();
  const auto outside = root / "keep.pdf";
  std::ofstream(outside) << "x";
  std::string path;
  {
    PrintFiles files(root);
    auto prepared = files.prepare();
    ASSERT_TRUE(prepared.has_value()) << prepared.error();
    path = *prepared;
    const fs::path folder = fs::path(path).parent_path();
    EXPECT_EQ(folder.parent_path(), root);
    EXPECT_EQ(fs::path(path).filename(), "document.pdf");
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(files.owns(path));
    EXPECT_FALSE(files.owns(outside.string()));

    std::ofstream(path) << "%PDF-";
    std::ofstream(folder / ".document.pdf.tavorin-tmp") << "half";
    files.remove(outside.string());
    EXPECT_TRUE(fs::exists(outside));
    files.remove(path);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(files.owns(path));

    path = *files.prepare();
    std::ofstream(path) << "%PDF-";
  }
  // Whatever is left goes with the application.
  EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));
  EXPECT_TRUE(fs::exists(outside));
}

TEST(PrintFiles, ReportsAFolderThatCannotBeMade) {
  PrintFiles files("/nonexistent-folder-for-tavorin-tests");
  const auto prepared = files.prepare();
  ASSERT_FALSE(prepared.has_value());
  EXPECT_FALSE(prepared.error().empty());
}

}  // namespace
}  // namespace tavorin::shell
