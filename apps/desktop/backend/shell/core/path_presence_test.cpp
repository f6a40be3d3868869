/*
 * Checks path_present on a temporary folder: a file, the folder itself and a link to a missing
 * target count as present; an absent name and an empty path do not.
 */
#include "core/path_presence.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/test_support.h"

namespace tavorin::shell {
namespace {

TEST(PathPresence, SeesFilesFoldersAndDanglingLinks) {
  const tavorin::testing::TempDir temp;
  tavorin::testing::write_file(temp / "a.pdf", "x");
  std::filesystem::create_symlink(temp / "gone", temp / "link.pdf");
  EXPECT_TRUE(path_present((temp / "a.pdf").string()));
  EXPECT_TRUE(path_present(temp.path().string()));
  EXPECT_TRUE(path_present((temp / "link.pdf").string()));
  EXPECT_FALSE(path_present((temp / "b.pdf").string()));
  EXPECT_FALSE(path_present(""));
}

}  // namespace
}  // namespace tavorin::shell
