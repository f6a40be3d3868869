/*
 * Tests PrintFiles and the exit cleanup against a throwaway root. Each test has PrintFiles prepare
 * document folders under that root, then checks what is left after each way out: the ordinary
 * remove, the start-up sweep remove_stale, the exit road remove_folders_for_exit, and a child
 * process killed by a signal. Every check also confirms that files and folders the code did not
 * make survive untouched.
 */
#include "core/print_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "core/exit_cleanup.h"
#include "testing/test_support.h"

namespace tavorin::shell {
namespace {

namespace fs = std::filesystem;

timespec now(clockid_t clock = CLOCK_REALTIME) {
  timespec time{};
  ::clock_gettime(clock, &time);
  return time;
}

// Strictly later: seconds decide first, nanoseconds only on a tie, so two equal times are not
// later.
bool later(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so
  // the result compares directly with 0700 or 0600; lstat reads a link's own mode.
  return info.st_mode & 07777;
}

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
    EXPECT_EQ(mode_of(folder), 0700u);
    // The file is there already, readable by this user only, for the writer to replace keeping its mode.
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_TRUE(files.owns(path));
    EXPECT_FALSE(files.owns(outside.string()));

    std::ofstream(path) << "%PDF-";
    // A stray half-written file beside the document; the remove below must take the whole folder,
    // this file included.
    std::ofstream(folder / ".document.pdf.tavorin-tmp") << "half";
    // A path that prepare did not hand out is left alone.
    files.remove(outside.string());
    EXPECT_TRUE(fs::exists(outside));
    files.remove(path);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(files.owns(path));

    // A second folder, left for the end of the scope to clear.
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

TEST(PrintFiles, AStartClearsOnlyTheFoldersOfRunsThatEnded) {
  const tavorin::testing::TempDir temp;
  const fs::path root = temp.path();
  const fs::path ended = root / "tavorin-print-ended";
  fs::create_directory(ended);
  std::ofstream(ended / "document.pdf") << "%PDF-";
  std::ofstream(ended / ".x.tavorin-tmp") << "half";
  const fs::path elsewhere = root / "elsewhere";
  fs::create_directory(elsewhere);
  std::ofstream(elsewhere / "document.pdf") << "%PDF-";
  fs::create_directory_symlink(elsewhere, root / "tavorin-print-link");
  std::ofstream(root / "tavorin-print-file") << "x";
  fs::create_directory(root / "other-folder");

  // Prepared before `started`, so age alone would not spare it.
  PrintFiles living(root);  // a running application's folder, locked
  const std::string printing = *living.prepare();
  const timespec started = now();
  // File times may come from the clock's coarse ticks: the next folder is made in a later one.
  while (!later(now(CLOCK_REALTIME_COARSE), started)) std::this_thread::yield();
  const fs::path just_made = root / "tavorin-print-new";  // another run making its folder this moment
  fs::create_directory(just_made);

  // Only the ended run's folder may go: a live or newer folder, a symlink (and its target's
  // contents), a plain file with the prefix and an unrelated folder all stay.
  PrintFiles::remove_stale(root, started);
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists(printing));
  EXPECT_TRUE(fs::exists(just_made));
  EXPECT_TRUE(fs::is_symlink(root / "tavorin-print-link"));
  EXPECT_TRUE(fs::exists(elsewhere / "document.pdf"));
  EXPECT_TRUE(fs::exists(root / "tavorin-print-file"));
  EXPECT_TRUE(fs::exists(root / "other-folder"));
}

TEST(PrintFiles, TheExitRoadEmptiesEveryRegisteredFolder) {
  const tavorin::testing::TempDir temp;
  PrintFiles files(temp.path());
  const fs::path kept = *files.prepare();
  const fs::path path = *files.prepare();
  std::ofstream(path) << "%PDF-";
  // The exit road must also remove a temp file and an empty subfolder inside the folder.
  std::ofstream(path.parent_path() / ".aB3xYz0123.tavorin-tmp") << "half";
  fs::create_directory(path.parent_path() / "empty");
  // The first folder goes by the ordinary road first, so the root is empty after the exit road.
  files.remove(kept.string());
  remove_folders_for_exit();
  EXPECT_FALSE(fs::exists(path.parent_path()));
  EXPECT_TRUE(fs::is_empty(temp.path()));
  // Removing again after the exit road must not fail or throw.
  files.remove(path.string());  // the ordinary road afterwards finds nothing left to do
}

// A process that has printed and is then ended by a signal, or crashes,
// leaves no copy behind; the signal still ends it as it would have.
TEST(PrintFiles, ASignalOrACrashTakesTheCopiesAlong) {
  // Each signal gets its own forked child and its own temp root.
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGSEGV, SIGABRT}) {
    const tavorin::testing::TempDir temp;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      ::signal(signal_number, SIG_DFL);
      remove_folders_on_every_exit();
      static PrintFiles files(temp.path());
      const auto path = files.prepare();
      if (path) std::ofstream(*path) << "%PDF- the whole document";
      (void)!::write(ready[1], "x", 1);
      ::raise(signal_number);
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child has written its document, so the signal comes only after a copy
    // exists.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The status must show death by the same signal, not a normal exit the cleanup might have
    // made.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number;
    // An empty root proves the cleanup ran inside the dying child.
    EXPECT_TRUE(fs::is_empty(temp.path())) << signal_number;
  }
}

}  // namespace
}  // namespace tavorin::shell
