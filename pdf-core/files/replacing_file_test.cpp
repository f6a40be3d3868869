/*
 * Exercises ReplacingFile against real folders made by TempDir: two writers to one target get
 * distinct 23-byte temporary names beside it, and committing one leaves the other's file until its
 * own destructor removes it. Nothing is created before open(), and committing an unopened write
 * leaves an empty target. A child process killed mid-write leaves a temporary file behind, and the
 * next write into that folder removes only that file.
 */
#include "files/replacing_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Lists the names ending in kTemporarySuffix, sorted so they can be compared with an expected
// vector whatever order the folder yields.
std::vector<std::string> temporary_files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(kTemporarySuffix)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplacingFile, EveryWriteHasAShortTemporaryFileOfItsOwnBesideTheTarget) {
  TempDir dir;
  // A 250-byte target name: a temporary name built from it could not fit the 255-byte name limit,
  // so this only passes if the temporary name does not depend on the target's.
  const std::string target = (dir / std::string(250, 'x')).string();
  std::string second_temporary;
  {
    auto first = ReplacingFile::create(target);
    auto second = ReplacingFile::create(target);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->temporary_path(), second->temporary_path());
    for (const auto* file : {&*first, &*second}) {
      const fs::path temporary = file->temporary_path();
      EXPECT_EQ(temporary.parent_path(), dir.path());
      EXPECT_TRUE(is_temporary_file_name(temporary.filename().string())) << temporary;
      // One dot, ten random characters and the 12-byte ".tavorin-tmp": 1 + 10 + 12 = 23.
      EXPECT_EQ(temporary.filename().string().size(), 23u) << temporary;
    }
    ASSERT_EQ(::write(first->fd(), "first", 5), 5);
    ASSERT_TRUE(first->commit());
    EXPECT_EQ(read_file(target), "first");
    second_temporary = second->temporary_path();
    // Committing the first writer must not touch the second's file.
    EXPECT_TRUE(fs::exists(second_temporary)) << "the other write's file stays until it is done";
  }
  // Leaving the scope ran the second writer's destructor without a commit, which removes its file
  // and leaves the committed target as it was.
  EXPECT_FALSE(fs::exists(second_temporary)) << "an unfinished write removes its own file";
  EXPECT_EQ(read_file(target), "first");
  // A path with no folder part gets ".".
  EXPECT_EQ(temporary_folder_for("out.pdf"), ".");
  EXPECT_EQ(temporary_folder_for("/tmp/Документы/отчёт.pdf"), "/tmp/Документы");
}

TEST(ReplacingFile, NothingIsCreatedUntilTheBytesAreReady) {
  TempDir dir;
  {
    auto file = ReplacingFile::prepare((dir / "out.pdf").string());
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->is_open());
    // prepare alone creates no file in the folder.
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
  EXPECT_TRUE(fs::is_empty(dir.path())) << "dropping an unopened write touches nothing";
  auto file = ReplacingFile::prepare((dir / "out.pdf").string());
  // commit opens the file itself when open() was never called.
  ASSERT_TRUE(file && file->commit()) << "a write of nothing leaves an empty file";
  EXPECT_EQ(read_file(dir / "out.pdf"), "");
  EXPECT_TRUE(temporary_files_in(dir.path()).empty());
}

TEST(ReplacingFile, TemporaryNames) {
  // Valid: a dot, ten letters or digits, then the suffix. The rejected names show, in order, a
  // middle part that is not ten letters or digits, a '-' among them, no leading dot, and text
  // after the suffix.
  EXPECT_TRUE(is_temporary_file_name(".Ab3dE6g8J0.tavorin-tmp"));
  EXPECT_FALSE(is_temporary_file_name(".out.pdf.tavorin-tmp"));
  EXPECT_FALSE(is_temporary_file_name(".Ab3dE6g8J-.tavorin-tmp"));
  EXPECT_FALSE(is_temporary_file_name("xAb3dE6g8J0.tavorin-tmp"));
  EXPECT_FALSE(is_temporary_file_name(".Ab3dE6g8J0.tavorin-tmp2"));
}

// A writer killed half-way (the process gets SIGKILL, no clean-up runs)
// leaves its file; the next write into that folder removes it, and only it.
TEST(ReplacingFile, AKilledWritersFileIsRemovedByTheNextWriteInThatFolder) {
  TempDir dir;
  // The child dies by SIGKILL, so neither the destructor nor any other clean-up runs, and its
  // temporary file stays in the folder with the lock released.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto file = ReplacingFile::create((dir / "out.pdf").string());
    if (file) (void)!::write(file->fd(), "half a document", 15);
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Confirms the child really died by a signal and did not reach _exit.
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<std::string> abandoned = temporary_files_in(dir.path());
  ASSERT_EQ(abandoned.size(), 1u) << "the killed write left its file";

  // What must stay: a living writer's file, a link named like ours (and
  // the file it points at), and, when the test can make one, a file of
  // another user.
  auto living = ReplacingFile::create((dir / "other.pdf").string());
  ASSERT_TRUE(living);
  write_file(dir / "precious.txt", "keep me");
  // A link with a temporary-style name: clean-up must neither remove it nor touch the file it
  // points at.
  fs::create_symlink(dir / "precious.txt", dir / ".LinkLinkLi.tavorin-tmp");
  std::vector<std::string> kept = {fs::path(living->temporary_path()).filename().string(),
                                   ".LinkLinkLi.tavorin-tmp"};
  // Only root can give a file to another user id, so this case is skipped otherwise.
  if (::geteuid() == 0) {
    write_file(dir / ".Somebody00.tavorin-tmp", "another user's");
    ASSERT_EQ(::chown((dir / ".Somebody00.tavorin-tmp").c_str(), 65534, 65534), 0);
    kept.push_back(".Somebody00.tavorin-tmp");
  }
  std::sort(kept.begin(), kept.end());

  // create opens, and open clears abandoned files in the folder before creating its own.
  auto next = ReplacingFile::create((dir / "out.pdf").string());
  ASSERT_TRUE(next);
  ASSERT_EQ(::write(next->fd(), "whole", 5), 5);
  ASSERT_TRUE(next->commit());
  EXPECT_EQ(read_file(dir / "out.pdf"), "whole");
  // Exactly the killed child's file is gone; the living writer's file, the link and the other
  // user's file remain.
  EXPECT_EQ(temporary_files_in(dir.path()), kept);
  EXPECT_EQ(read_file(dir / "precious.txt"), "keep me");
  // The living writer's descriptor and file were not disturbed by the clean-up, so it can still
  // write and commit.
  ASSERT_EQ(::write(living->fd(), "other", 5), 5);
  ASSERT_TRUE(living->commit()) << "the living writer finishes undisturbed";
  EXPECT_EQ(read_file(dir / "other.pdf"), "other");
}

}  // namespace
}  // namespace tavorin::pdf
