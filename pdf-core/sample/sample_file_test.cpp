/*
 * Checks that the sample lands in the given folder under its fixed name with exactly the sample's
 * bytes. It also checks that writing again answers the same path, and that a folder path naming a
 * regular file fails as Io.
 */
#include "sample/sample_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sample/sample_document.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

TEST(SampleFile, IsWrittenIntoTheGivenFolderAndRewrittenWhole) {
  testing::TempDir base;

  auto first = write_sample_file(base.path());
  ASSERT_TRUE(first.has_value()) << first.error().display();
  EXPECT_EQ(fs::path(*first).filename(), "Tavorin-пример.pdf");
  EXPECT_EQ(fs::path(*first).parent_path(), base.path());
  const auto bytes = sample_document();
  EXPECT_EQ(testing::read_file(*first), std::string(bytes.begin(), bytes.end()));

  auto second = write_sample_file(base.path());
  ASSERT_TRUE(second.has_value());
  // A second write over the existing file answers the same path; the count below then shows that
  // no file written beside it remains.
  EXPECT_EQ(*second, *first);
  // Nothing but the sample is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(*first).parent_path()), fs::directory_iterator{}),
            1);
}

TEST(SampleFile, AnUnwritableFolderIsAnIoError) {
  testing::TempDir base;
  // A file where the folder should be.
  testing::write_file(base / "not-a-folder", "x");
  auto written = write_sample_file(base / "not-a-folder");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().kind(), CoreErrorKind::Io);
}

}  // namespace
}  // namespace tavorin::pdf
