/*
 * Tests create_private_dirs under a temporary folder: missing folders are made at 0700, existing
 * unrelated folders keep their mode, folders at or below the application id are narrowed, and a
 * file in the path makes the call fail.
 */
#include "identity/private_dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/test_support.h"

namespace tavorin::platform {
namespace {

// Only the permission bits are answered, and 0 when stat fails, so a missing folder never matches
// an expected mode.
unsigned mode_of(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

TEST(CreatePrivateDirs, CreatesEveryMissingFolderForTheUserOnly) {
  tavorin::testing::TempDir dir;
  const auto deep = dir / "a" / "b" / "c";
  ASSERT_TRUE(create_private_dirs(deep));
  EXPECT_EQ(mode_of(dir / "a"), 0700u);
  EXPECT_EQ(mode_of(deep), 0700u);
  EXPECT_TRUE(create_private_dirs(deep)) << "an existing folder is no error";
}

TEST(CreatePrivateDirs, LeavesExistingFoldersAsTheyAre) {
  tavorin::testing::TempDir dir;
  std::filesystem::create_directory(dir / "shared");
  ::chmod((dir / "shared").c_str(), 0755);
  ASSERT_TRUE(create_private_dirs(dir / "shared" / "mine"));
  EXPECT_EQ(mode_of(dir / "shared"), 0755u);
  EXPECT_EQ(mode_of(dir / "shared" / "mine"), 0700u);
}

TEST(CreatePrivateDirs, NarrowsTheApplicationsOwnFoldersOnly) {
  tavorin::testing::TempDir dir;
  // This literal equals kApplicationId, which is what marks a folder and everything below it as
  // the application's own.
  const auto app = dir / "cache" / "app.tavorin.desktop";
  std::filesystem::create_directories(app / "картинки");
  for (const auto& folder : {dir / "cache", app, app / "картинки"}) ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(create_private_dirs(app / "картинки"));
  EXPECT_EQ(mode_of(dir / "cache"), 0755u);
  EXPECT_EQ(mode_of(app), 0700u);
  EXPECT_EQ(mode_of(app / "картинки"), 0700u);
}

TEST(CreatePrivateDirs, AFileInTheWayFails) {
  tavorin::testing::TempDir dir;
  tavorin::testing::write_file(dir / "file", "x");
  EXPECT_FALSE(create_private_dirs(dir / "file"));
  // A file fails the call both as the target itself and as a parent of the target.
  EXPECT_FALSE(create_private_dirs(dir / "file" / "below"));
}

}  // namespace
}  // namespace tavorin::platform
