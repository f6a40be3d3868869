/*
 * Tests the unpacker with hand-built archives, using release_members as a valid tree plus extra
 * entries, and checks the refusal's code and text and that nothing appeared outside the tree. Size
 * and entry caps are tested with a tiny archive of large contents and a header announcing
 * gigabytes. The last tests go through install_archive on a packaged 0.1.50 install and check that
 * a bad archive or a linked install folder leaves the install and its parent folder as they were,
 * while a good archive replaces it.
 */
#include "updater/update_unpack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "updater/update_install.h"
#include "updater/update_test_support.h"

namespace tavorin::shell {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using update_testing::make_packaged_install;
using update_testing::Member;
using update_testing::names_in;
using update_testing::release_file;
using update_testing::release_members;
using update_testing::write_archive;

constexpr const char* kTop = "tavorin-0.1.51-linux-x64";

// The base tree comes first, so the extras arrive after the top folder is fixed.
std::vector<Member> with(std::vector<Member> members, const std::vector<Member>& more) {
  members.insert(members.end(), more.begin(), more.end());
  return members;
}

TEST(UpdateUnpack, RefusesWhatCouldReachOutsideTheTreeOrIsNoPlainFile) {
  const std::string top = kTop;
  struct Case {
    const char* name;
    std::vector<Member> extra;
    const char* refusal;
  };
  // Each case is a valid tree followed by its extras, so any refusal comes from an extra entry,
  // not from a missing top.
  const Case cases[] = {
      {"a path climbing out", {{.path = top + "/../escaped", .data = "x"}}, "leaves its folder"},
      {"an absolute path", {{.path = "/tmp/escaped-by-update", .data = "x"}}, "leaves its folder"},
      {"a second top folder", {{.path = "other/file", .data = "x"}}, "more than one top folder"},
      {"a pipe", {{.path = top + "/fifo", .type = AE_IFIFO}}, "device, pipe or socket"},
      {"a device", {{.path = top + "/null", .type = AE_IFCHR, .mode = 0666}}, "device, pipe or socket"},
      {"a block device", {{.path = top + "/disk", .type = AE_IFBLK}}, "device, pipe or socket"},
      {"a link to an absolute path",
       {{.path = top + "/etc", .type = AE_IFLNK, .link = "/etc"}},
       "points outside"},
      {"a link climbing out of the top",
       {{.path = top + "/up", .type = AE_IFLNK, .link = "../x"}},
       "points outside"},
      {"a link climbing out from below",
       {{.path = top + "/bin/up", .type = AE_IFLNK, .link = "../../../x"}},
       "points outside"},
      // "b" is the top itself, so "b/../x" would climb out though it reads as "x".
      {"a climb after a link",
       {{.path = top + "/b", .type = AE_IFLNK, .link = "."},
        {.path = top + "/l", .type = AE_IFLNK, .link = "b/../x"}},
       "points outside"},
      {"a write through a link",
       {{.path = top + "/into", .type = AE_IFLNK, .link = "bin"},
        {.path = top + "/into/planted", .data = "x"}},
       "not a folder"},
      {"a hard link to a file outside",
       {{.path = top + "/passwd", .hardlink = "/etc/passwd"}},
       "points outside"},
      {"the same file twice", {{.path = top + "/bin/tavorin", .data = "again"}}, "twice"},
  };
  // Each case gets its own temporary folder; the three checks after the error look for files
  // written outside the tree or through a link.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    fs::create_directories(dir / "into");
    write_archive(dir / "a.tar.zst", with(release_members(top, "0.1.51"), c.extra));
    // `{}` keeps the default limits of 1 GiB and 100000 entries.
    auto unpacked = unpack_release_archive(dir / "a.tar.zst", dir / "into", {});
    ASSERT_FALSE(unpacked.has_value());
    EXPECT_EQ(unpacked.error().code, UpdateErrorCode::BadArchive);
    EXPECT_THAT(unpacked.error().detail, HasSubstr(c.refusal));
    EXPECT_FALSE(fs::exists(dir / "escaped"));
    EXPECT_FALSE(fs::exists("/tmp/escaped-by-update"));
    EXPECT_FALSE(fs::exists(dir / "into" / kTop / "bin" / "planted"));
  }
}

TEST(UpdateUnpack, KeepsLinksInsideAndDropsSetIdBits) {
  const std::string top = kTop;
  testing::TempDir dir;
  fs::create_directories(dir / "into");
  // Extras: a link climbing one level from lib, a hard link to an earlier file, a file with set-ID
  // bits, a sticky world-writable folder, and a file whose folders are not listed.
  write_archive(dir / "a.tar.zst",
                with(release_members(top, "0.1.51"),
                     {{.path = top + "/lib/tavorin", .type = AE_IFLNK, .link = "../bin/./tavorin"},
                      {.path = top + "/bin/again", .hardlink = top + "/bin/tavorin"},
                      {.path = top + "/bin/root-shell", .mode = 06755, .data = "#!/bin/sh\n"},
                      {.path = top + "/shared", .type = AE_IFDIR, .mode = 01777},
                      {.path = top + "/implied/deeper/file", .data = "made with its folders"}}));
  auto unpacked = unpack_release_archive(dir / "a.tar.zst", dir / "into", {});
  ASSERT_TRUE(unpacked.has_value()) << unpacked.error().detail;
  EXPECT_EQ(*unpacked, dir / "into" / kTop);
  // The link is stored as written, "./" included.
  EXPECT_EQ(fs::read_symlink(*unpacked / "lib" / "tavorin"), "../bin/./tavorin");
  // Both names share one inode, so the count is 2.
  EXPECT_EQ(fs::hard_link_count(*unpacked / "bin" / "tavorin"), 2u);
  struct stat facts {};
  ASSERT_EQ(::stat((*unpacked / "bin" / "root-shell").c_str(), &facts), 0);
  // 06755 loses its set-user-ID and set-group-ID bits, leaving 0755.
  EXPECT_EQ(facts.st_mode & 07777, 0755u);
  ASSERT_EQ(::stat((*unpacked / "shared").c_str(), &facts), 0);
  // 01777 loses its sticky bit; adding 0700 changes nothing, leaving 0777.
  EXPECT_EQ(facts.st_mode & 07777, 0777u);
  // The unlisted folders were made by open_parent.
  EXPECT_EQ(testing::read_file(*unpacked / "implied" / "deeper" / "file"), "made with its folders");
}

TEST(UpdateUnpack, CapsTheUnpackedSizeAndTheEntries) {
  const std::string top = kTop;
  testing::TempDir dir;
  fs::create_directories(dir / "into");
  // Zeros pack to almost nothing: the archive is small, its contents are not.
  write_archive(dir / "a.tar.zst", with(release_members(top, "0.1.51"),
                                        {{.path = top + "/zeros", .data = std::string(4 << 20, '\0')}}));
  // 4 MiB of zeros packs below 64 KiB, so a small download can still announce a large tree.
  ASSERT_LT(fs::file_size(dir / "a.tar.zst"), 64u << 10);
  // With a 1 MiB cap the two small release files fit, then the 4194304 announced bytes exceed what
  // remains.
  auto capped = unpack_release_archive(dir / "a.tar.zst", dir / "into", {.max_total_bytes = 1 << 20});
  ASSERT_FALSE(capped.has_value());
  EXPECT_THAT(capped.error().detail, HasSubstr("more than 1048576 bytes"));
  // Refused before the file was opened, so it never exists.
  EXPECT_FALSE(fs::exists(dir / "into" / kTop / "zeros"));

  // A header announcing more than the cap is refused before a byte is written.
  fs::remove_all(dir / "into");
  fs::create_directories(dir / "into");
  // Announces 4 GiB with no data, above the default 1 GiB cap, so the header alone is refused.
  write_archive(dir / "b.tar.zst", with(release_members(top, "0.1.51"),
                                        {{.path = top + "/huge", .size = std::int64_t{4} << 30}}));
  auto announced = unpack_release_archive(dir / "b.tar.zst", dir / "into", {});
  ASSERT_FALSE(announced.has_value());
  EXPECT_THAT(announced.error().detail, HasSubstr("more than"));

  fs::remove_all(dir / "into");
  fs::create_directories(dir / "into");
  // Archive a holds five entries (four release members and zeros); with a limit of 3 the fourth
  // header is refused.
  auto counted = unpack_release_archive(dir / "a.tar.zst", dir / "into", {.max_entries = 3});
  ASSERT_FALSE(counted.has_value());
  EXPECT_THAT(counted.error().detail, HasSubstr("more than 3 entries"));
}

// A packaged install of 0.1.50 in dir/opt/tavorin.
InstallPlace make_place(const fs::path& dir) {
  // The release info matches the tavorin-release file written for 0.1.50.
  return InstallPlace{make_packaged_install(dir / "opt" / "tavorin", "0.1.50"),
                      {"TavorinPDF", "0.1.50", "linux-x64"}};
}

// What the tests present as the signed claim for the archive.
const ReleaseInfo kSigned{"TavorinPDF", "0.1.51", "linux-x64"};

TEST(UpdateUnpack, ATopLinkNeverTakesTheInstallsPlace) {
  testing::TempDir dir;
  const InstallPlace place = make_place(dir.path());
  // Elsewhere, a folder that looks like the release the archive claims.
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directories(elsewhere / "bin");
  testing::write_file(elsewhere / "bin" / "tavorin", "foreign");
  fs::permissions(elsewhere / "bin" / "tavorin", fs::perms::owner_all);
  testing::write_file(elsewhere / "tavorin-release", release_file("0.1.51"));
  // The only entry is the top name as an absolute link to a folder that looks like a valid 0.1.51
  // release.
  write_archive(dir / "a.tar.zst", {{.path = kTop, .type = AE_IFLNK, .link = elsewhere.string()}});
  auto installed = install_archive(place, dir / "a.tar.zst", kSigned, {});
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error().code, UpdateErrorCode::BadArchive);
  // The install is still a real folder with its old executable, the foreign folder is untouched,
  // and nothing is left beside the install.
  EXPECT_EQ(fs::symlink_status(place.root).type(), fs::file_type::directory);
  EXPECT_EQ(testing::read_file(place.root / "bin" / "tavorin"), "old");
  EXPECT_EQ(testing::read_file(elsewhere / "bin" / "tavorin"), "foreign");
  EXPECT_EQ(names_in(dir / "opt"), std::vector<std::string>{"tavorin"});
}

TEST(UpdateUnpack, AnInstallFolderThatIsALinkIsNotSwappedAway) {
  testing::TempDir dir;
  InstallPlace place = make_place(dir.path());
  const fs::path real = dir / "real-install";
  // The install's name now is a directory link to the moved folder.
  fs::rename(place.root, real);
  fs::create_directory_symlink(real, place.root);
  write_archive(dir / "a.tar.zst", release_members(kTop, "0.1.51"));
  auto installed = install_archive(place, dir / "a.tar.zst", kSigned, {});
  ASSERT_FALSE(installed.has_value());
  // The archive is the valid release tree, yet the result is SwapFailed; the link stays and its
  // target keeps the old executable.
  EXPECT_EQ(installed.error().code, UpdateErrorCode::SwapFailed);
  EXPECT_TRUE(fs::is_symlink(place.root));
  EXPECT_EQ(testing::read_file(real / "bin" / "tavorin"), "old");
  EXPECT_EQ(names_in(dir / "opt"), std::vector<std::string>{"tavorin"});
}

TEST(UpdateUnpack, AGoodArchiveReplacesTheInstall) {
  testing::TempDir dir;
  const InstallPlace place = make_place(dir.path());
  write_archive(dir / "a.tar.zst", release_members(kTop, "0.1.51"));
  auto installed = install_archive(place, dir / "a.tar.zst", kSigned, {});
  ASSERT_TRUE(installed.has_value()) << installed.error().detail;
  // The new release file shows the new version, and the parent holds only the install.
  EXPECT_THAT(testing::read_file(place.root / "tavorin-release"), HasSubstr("version=0.1.51"));
  EXPECT_EQ(names_in(dir / "opt"), std::vector<std::string>{"tavorin"});
}

}  // namespace
}  // namespace tavorin::shell
