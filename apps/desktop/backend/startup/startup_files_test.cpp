/*
 * Checks startup_file_args against real files in a temporary folder: which arguments survive, in
 * what order, and that paths come back character for character, relative ones included.
 */
#include "startup/startup_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/test_support.h"

namespace tavorin::backend {
namespace {

TEST(StartupFileArgs, KeepsRegularFilesInOrderAndNothingElse) {
  tavorin::testing::TempDir dir;
  const auto pdf = dir / "a.pdf";
  const auto dash = dir / "-psn_0_1234";
  tavorin::testing::write_file(pdf, "%PDF-1.7");
  tavorin::testing::write_file(dash, "a file whose name looks like an option");
  ASSERT_EQ(::symlink(pdf.c_str(), (dir / "link.pdf").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "gone.pdf").c_str(), (dir / "dangling.pdf").c_str()), 0);
  std::filesystem::create_directory(dir / "folder.pdf");

  // Each argument is built to fall out for one reason: option prefix, no file, folder, dangling
  // link, emptiness, or a non-UTF-8 name that also does not exist; the plain file appears twice to
  // show duplicates are kept.
  const std::vector<std::string> arguments = {
      pdf.string(),
      "--automation",
      "-psn_0_1234",
      dash.string(),  // an absolute path beginning with "/" is no option
      (dir / "missing.pdf").string(),
      (dir / "folder.pdf").string(),
      (dir / "link.pdf").string(),  // queued under the link's own path
      (dir / "dangling.pdf").string(),
      "",
      pdf.string(),                      // named twice, queued twice
      std::string("/tmp/\xFF\xFE.pdf"),  // not UTF-8, and missing
  };
  // Four survive: the PDF, the absolute dash-named file, the live link under its own name, and the
  // PDF again.
  EXPECT_EQ(
      startup_file_args(arguments),
      (std::vector<std::string>{pdf.string(), dash.string(), (dir / "link.pdf").string(), pdf.string()}));
}

TEST(StartupFileArgs, RelativePathsStayAsGiven) {
  tavorin::testing::TempDir dir;
  tavorin::testing::write_file(dir / "relative.pdf", "%PDF-1.7");
  const auto previous = std::filesystem::current_path();
  // The working folder is switched so the relative names resolve, and it is put back before the
  // check.
  std::filesystem::current_path(dir.path());
  // "-relative.pdf" is dropped for its dash alone; no file of that name exists.
  const std::vector<std::string> arguments = {"relative.pdf", "./relative.pdf", "-relative.pdf"};
  const auto files = startup_file_args(arguments);
  std::filesystem::current_path(previous);
  EXPECT_EQ(files, (std::vector<std::string>{"relative.pdf", "./relative.pdf"}));
}

}  // namespace
}  // namespace tavorin::backend
