/*
 * Checks the picture cache against real files in a fresh temporary folder for each test. Purging
 * removes plain files, hidden files and links, live or dangling, while subfolders with their
 * contents and a link's target stay. A missing folder, a link standing where the folder should be,
 * and a folder owned by another user are all left untouched. The folder lookup is checked in
 * order: the cache-folder variable, then the user database's home, then the temporary folder.
 */
#include "startup/picture_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/scoped_env.h"
#include "testing/test_support.h"

namespace tavorin::backend {
namespace {

namespace fs = std::filesystem;
using tavorin::testing::read_file;
using tavorin::testing::TempDir;
using tavorin::testing::write_file;

TEST(PictureCache, PurgeRemovesFilesAndLinksButKeepsFolders) {
  TempDir dir;
  const fs::path cache = dir / "картинки";
  fs::create_directory(cache);
  // A PDF-like name and a hidden dot-file: the purge matches no name pattern, so neither is
  // spared.
  write_file(cache / "Картинка-1700000000000000000.pdf", "%PDF");
  write_file(cache / ".hidden", "x");
  const fs::path outside = dir / "outside.pdf";
  write_file(outside, "kept: only the link to it goes");
  // The link's target lies outside the cache, so finding it still there shows that unlinkat
  // removed the link itself without following it.
  ASSERT_EQ(::symlink(outside.c_str(), (cache / "link.pdf").c_str()), 0);
  // A dangling link is still an entry to remove; nothing is resolved before deleting.
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (cache / "dangling").c_str()), 0);
  fs::create_directory(cache / "sub");
  write_file(cache / "sub" / "inner.pdf", "kept with its folder");

  purge_picture_cache(cache);

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(cache)) left.push_back(entry.path().filename().string());
  // The directory iterator lists only the top level and leaves out "." and "..", so a lone "sub"
  // means everything else went.
  EXPECT_EQ(left, std::vector<std::string>{"sub"});
  EXPECT_TRUE(fs::exists(cache / "sub" / "inner.pdf"));
  EXPECT_TRUE(fs::exists(outside));
}

TEST(PictureCache, PurgeOfAMissingFolderDoesNothing) {
  TempDir dir;
  purge_picture_cache(dir / "not-there");
  EXPECT_FALSE(fs::exists(dir / "not-there"));
}

TEST(PictureCache, ALinkInThePlaceOfTheFolderIsNeverFollowed) {
  TempDir dir;
  const fs::path elsewhere = dir / "someone's folder";
  fs::create_directory(elsewhere);
  write_file(elsewhere / "important.pdf", "must stay");
  write_file(elsewhere / "notes.txt", "must stay too");
  // The link points at a real folder with files; O_NOFOLLOW makes the open fail on it, so the
  // purge returns before listing anything.
  ASSERT_EQ(::symlink(elsewhere.c_str(), (dir / "картинки").c_str()), 0);

  purge_picture_cache(dir / "картинки");

  EXPECT_EQ(read_file(elsewhere / "important.pdf"), "must stay");
  EXPECT_EQ(read_file(elsewhere / "notes.txt"), "must stay too");
  EXPECT_TRUE(fs::is_symlink(dir / "картинки"));
}

TEST(PictureCache, AFolderOfAnotherUserIsLeftAlone) {
  // Handing a folder to another user needs chown rights, so unprivileged runs skip instead of
  // failing.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  TempDir dir;
  const fs::path cache = dir / "картинки";
  fs::create_directory(cache);
  write_file(cache / "theirs.pdf", "not ours to delete");
  // Any id other than root's works: st_uid then differs from geteuid and the purge stops before
  // listing.
  ASSERT_EQ(::chown(cache.c_str(), 54321, 54321), 0);
  purge_picture_cache(cache);
  EXPECT_EQ(read_file(cache / "theirs.pdf"), "not ours to delete");
}

TEST(PictureCache, FolderIsUnderTheCacheFolderOrElseTheTemporaryFolder) {
  TempDir dir;
  {
    testing::ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
    EXPECT_EQ(images_cache_dir(), dir / "cache" / "app.tavorin.desktop" / "картинки");
  }
  // With neither the cache variable nor HOME set, the lookup falls back to the user database's
  // home, replaced below.
  testing::ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
  testing::ScopedEnv home("HOME", std::nullopt);
  testing::ScopedEnv temporary("TMPDIR", dir.path().string());
  {
    // Without HOME the home folder is the one the user database records.
    testing::ScopedAccountHome account((dir / "account").string());
    EXPECT_EQ(images_cache_dir(), dir / "account" / ".cache" / "app.tavorin.desktop" / "картинки");
  }
  testing::ScopedAccountHome account(std::nullopt);
  // With no recorded home either, the folder falls back to TMPDIR's "картинки".
  EXPECT_EQ(images_cache_dir(), dir / "картинки");
}

}  // namespace
}  // namespace tavorin::backend
