#include "sample/sample_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "sample/sample_document.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

TEST(SampleFile, IsWrittenIntoThePrivateFolderAndRewrittenWhole) {
  testing::TempDir base;
  const char* old = std::getenv("TMPDIR");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TMPDIR", base.path().c_str(), 1);

  auto first = write_sample_file();
  ASSERT_TRUE(first.has_value()) << first.error().display();
  EXPECT_EQ(fs::path(*first).filename(), "Tavorin-пример.pdf");
  EXPECT_EQ(fs::path(*first).parent_path().parent_path(), base.path());
  const auto bytes = sample_document();
  EXPECT_EQ(testing::read_file(*first), std::string(bytes.begin(), bytes.end()));

  auto second = write_sample_file();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, *first);
  // Nothing but the sample is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(*first).parent_path()), fs::directory_iterator{}), 1);

  if (saved) {
    ::setenv("TMPDIR", saved->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

TEST(SampleFile, AnUnwritableFolderIsAnIoError) {
  testing::TempDir base;
  const char* old = std::getenv("TMPDIR");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  // A file where the temporary folder should be.
  testing::write_file(base / "not-a-folder", "x");
  ::setenv("TMPDIR", (base / "not-a-folder").c_str(), 1);
  auto written = write_sample_file();
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().kind(), CoreErrorKind::Io);
  if (saved) {
    ::setenv("TMPDIR", saved->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace tavorin::pdf
