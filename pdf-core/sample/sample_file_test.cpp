#include "sample/sample_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "sample/sample_document.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

// TMPDIR pointed at `value` for one test.
class TmpdirFor {
 public:
  explicit TmpdirFor(const fs::path& value) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    ::setenv("TMPDIR", value.c_str(), 1);
  }
  ~TmpdirFor() {
    if (saved_) {
      ::setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST(SampleFile, IsWrittenIntoThePrivateFolderAndRewrittenWhole) {
  testing::TempDir base;
  TmpdirFor tmpdir(base.path());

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
}

TEST(SampleFile, AnUnwritableFolderIsAnIoError) {
  testing::TempDir base;
  // A file where the temporary folder should be.
  testing::write_file(base / "not-a-folder", "x");
  TmpdirFor tmpdir(base / "not-a-folder");
  auto written = write_sample_file();
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().kind(), CoreErrorKind::Io);
}

}  // namespace
}  // namespace tavorin::pdf
