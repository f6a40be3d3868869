/*
 * Tests private_temp_dir inside a fresh TMPDIR per test: a new folder at 0700 that a second call
 * reuses, a wider mode narrowed, a link or a file in its place refused, and a relative TMPDIR
 * ignored.
 */
#include "identity/private_temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fmt/format.h>

#include "testing/test_support.h"

namespace tavorin::platform {
namespace {

namespace fs = std::filesystem;

// Points TMPDIR at a fresh folder for one test and puts it back afterwards.
class PrivateTempDir : public ::testing::Test {
 protected:
  // The old TMPDIR is kept so TearDown can put it back, or unset it when there was none.
  void SetUp() override {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    ::setenv("TMPDIR", base_.path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  fs::path expected_dir() const { return base_.path() / fmt::format("tavorin-{}", ::geteuid()); }

  testing::TempDir base_;
  std::optional<std::string> saved_;
};

// lstat reports a link itself rather than its target; a failed call leaves info zeroed, so a
// missing path gives 0.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST_F(PrivateTempDir, IsCreatedForTheOwnerAlone) {
  auto dir = private_temp_dir();
  ASSERT_TRUE(dir.has_value()) << dir.error();
  EXPECT_EQ(*dir, expected_dir());
  EXPECT_TRUE(fs::is_directory(*dir));
  EXPECT_EQ(mode_of(*dir), 0700u);
  EXPECT_EQ(private_temp_dir().value(), *dir);  // the second call reuses it
}

TEST_F(PrivateTempDir, OpenPermissionsAreTakenAway) {
  fs::create_directory(expected_dir());
  ::chmod(expected_dir().c_str(), 0777);
  ASSERT_TRUE(private_temp_dir().has_value());
  EXPECT_EQ(mode_of(expected_dir()), 0700u);
}

TEST_F(PrivateTempDir, ASymbolicLinkOrFileInItsPlaceIsRefused) {
  fs::create_directory(base_.path() / "elsewhere");
  // The link points at a real folder, so only the refusal of links keeps the call from succeeding.
  fs::create_directory_symlink(base_.path() / "elsewhere", expected_dir());
  auto through_link = private_temp_dir();
  ASSERT_FALSE(through_link.has_value());
  EXPECT_NE(through_link.error().find("не папка"), std::string::npos);

  fs::remove(expected_dir());
  // A plain file now takes the place; opening it as a folder fails as well.
  testing::write_file(expected_dir(), "x");
  EXPECT_FALSE(private_temp_dir().has_value());
}

TEST_F(PrivateTempDir, RelativeTmpdirFallsBackToTmp) {
  ::setenv("TMPDIR", "relative/path", 1);
  EXPECT_EQ(temporary_dir(), fs::path("/tmp"));
}

}  // namespace
}  // namespace tavorin::platform
