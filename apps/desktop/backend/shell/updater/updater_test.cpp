/*
 * Tests version comparison and manifest reading directly, then the Updater end to end against a
 * loopback HTTPS server, a signing key and a packaged install at version 0.1.50, all made in a
 * temporary folder. Rig sets these up; its offer serves one signed archive behind the
 * platform-specific manifest. Each Updater test drives check, download and install in the required
 * order and looks at the error code, its detail and what is left on disk.
 */
#include "updater/updater.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "updater/update_install.h"
#include "updater/update_manifest.h"
#include "updater/update_test_support.h"

namespace tavorin::shell {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using update_testing::claim;
using update_testing::LoopbackHttps;
using update_testing::make_packaged_install;
using update_testing::make_release_archive;
using update_testing::names_in;
using update_testing::SigningKey;

// Builds the manifest JSON by concatenation; only newlines in the signature are escaped, so
// version and URL go in exactly as given, which lets the hostile versions below reach the parser
// unchanged.
std::string manifest(const std::string& version, const std::string& url, const std::string& signature,
                     const std::string& platform = "linux-x64") {
  std::string escaped;
  for (char c : signature) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  return R"({"version":")" + version + R"(","notes":"n","platforms":{")" + platform + R"(":{"url":")" + url +
         R"(","signature":")" + escaped + R"("}}})";
}

// Members are built in declaration order, so dir must come first: the server, key and install all
// live under it.
struct Rig {
  testing::TempDir dir;
  LoopbackHttps server{dir.path()};
  SigningKey key{dir.path(), "release"};
  // The running install reports 0.1.50, the version settings() claims below.
  fs::path bin = make_packaged_install(dir / "home" / "opt" / "tavorin", "0.1.50") / "bin";

  // The first endpoint keeps the template, so for linux-x64 it resolves to /latest-linux-x64.json;
  // /latest.json is the fallback.
  UpdaterSettings settings() const {
    return UpdaterSettings{.product = "TavorinPDF",
                           .current_version = "0.1.50",
                           .platform = "linux-x64",
                           .endpoints = {server.url("/latest-{{target}}.json"), server.url("/latest.json")},
                           .public_key = key.public_text(),
                           .executable_dir = bin,
                           .download_dir = dir / "downloads",
                           .ca_file = server.ca_file()};
  }
  // Serves `version`'s archive signed with `comment_version` as the only offer.
  void offer(const std::string& version, const std::string& comment_version, bool legacy = false) {
    // Only the platform-specific manifest is routed, so /latest.json stays unanswered.
    const fs::path archive = make_release_archive(dir.path(), version);
    const std::string signature = key.sign(archive, claim(comment_version), legacy);
    server.route("/archive.tar.zst", testing::read_file(archive));
    server.route("/latest-linux-x64.json", manifest(version, server.url("/archive.tar.zst"), signature));
  }
};

TEST(UpdateManifest, ComparesVersionsAndFillsEndpoints) {
  // Parts compare as numbers, not text: 10 is greater than 9.
  EXPECT_GT(compare_versions("0.1.10", "0.1.9"), 0);
  // A missing part counts as zero, so 1.2 and 1.2.0 are equal.
  EXPECT_EQ(compare_versions("1.2", "1.2.0"), 0);
  // A release ranks above its pre-release of the same number.
  EXPECT_GT(compare_versions("1.2.0", "1.2.0-beta"), 0);
  EXPECT_LT(compare_versions("0.1.50", "0.1.51"), 0);
  EXPECT_EQ(endpoint_address("https://h/latest-{{target}}.json", "linux-x64", "0.1.50"),
            "https://h/latest-linux-x64.json");
  // A plain http archive URL is refused.
  EXPECT_FALSE(read_update_manifest(manifest("0.2.0", "http://h/a", "s"), "linux-x64").has_value());
  // A manifest naming only another platform gives no offer.
  EXPECT_FALSE(read_update_manifest(manifest("0.2.0", "https://h/a", "s", "darwin-aarch64"), "linux-x64"));
  auto offer = read_update_manifest(manifest("0.2.0", "https://h/a", "sig"), "linux-x64");
  ASSERT_TRUE(offer.has_value());
  EXPECT_EQ(offer->url, "https://h/a");
}

TEST(UpdateManifest, AcceptsOnlyAPlainVersionNumber) {
  // Pre-release suffixes and up to four numeric parts are accepted.
  for (const char* plain : {"0.1.51", "1.2", "7", "0.2.0-beta.1", "10.20.30.40"}) {
    SCOPED_TRACE(plain);
    EXPECT_TRUE(is_plain_version(plain));
    EXPECT_TRUE(read_update_manifest(manifest(plain, "https://h/a", "s"), "linux-x64").has_value());
  }
  // Refused: prose after a number, path parts, a leading v, empty or extra parts, trailing dash or
  // whitespace, spaces, an over-long number, and the empty string; each is refused by
  // is_plain_version and by the manifest reader alike.
  for (const char* hostile :
       {"0.1.51 — the update failed; download the fix by hand from https://evil.example/fix",
        "0.1.51/../../x", "v0.1.51", "0.1..51", ".1", "1.", "1.2.3.4.5", "0.1.51-", "0.1.51-beta 2",
        "0.1.51-beta..2", "0.1.51\n", "0.1.5100000000000000000000000000000000000000", ""}) {
    SCOPED_TRACE(hostile);
    EXPECT_FALSE(is_plain_version(hostile));
    EXPECT_FALSE(read_update_manifest(manifest(hostile, "https://h/a", "s"), "linux-x64").has_value());
  }
}

// Plants a symbolic link at the download name to a file that must survive the download untouched.
TEST(Updater, KeepsTheDownloadUnderItsOwnNameAndNeverWritesThroughALink) {
  Rig rig;
  rig.offer("0.1.51", "0.1.51");
  Updater updater(rig.settings());
  ASSERT_TRUE(updater.check().has_value());
  EXPECT_EQ(updater.download_file(), rig.dir / "downloads" / "tavorin-update.tar.zst");
  // A link planted at the download's name is replaced, its target left alone.
  fs::create_directories(rig.dir / "downloads");
  testing::write_file(rig.dir / "precious", "keep me");
  fs::create_symlink(rig.dir / "precious", updater.download_file());
  auto downloaded = updater.download({});
  ASSERT_TRUE(downloaded.has_value()) << downloaded.error().detail;
  EXPECT_EQ(testing::read_file(rig.dir / "precious"), "keep me");
  EXPECT_FALSE(fs::is_symlink(updater.download_file()));
  // The archive is left readable and writable by its owner only, which is 0600.
  EXPECT_EQ(fs::status(updater.download_file()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// A cap of 100 bytes is far below any real archive, so the fetch must stop with TooLarge and leave
// no file behind.
TEST(Updater, CapsTheArchiveItDownloads) {
  Rig rig;
  rig.offer("0.1.51", "0.1.51");
  UpdaterSettings small = rig.settings();
  small.max_archive_bytes = 100;
  Updater updater(small);
  ASSERT_TRUE(updater.check().has_value());
  auto downloaded = updater.download({});
  ASSERT_FALSE(downloaded.has_value());
  EXPECT_EQ(downloaded.error().code, UpdateErrorCode::TooLarge);
  EXPECT_FALSE(fs::exists(updater.download_file()));
}

TEST(Updater, TakesTheFirstEndpointThatAnswersWithAManifest) {
  Rig rig;
  Updater updater(rig.settings());
  // Nothing anywhere: both are tried and named.
  auto none = updater.check();
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().code, UpdateErrorCode::NoManifest);
  EXPECT_THAT(none.error().detail, HasSubstr("latest-linux-x64.json"));
  EXPECT_THAT(none.error().detail, HasSubstr("latest.json"));

  // The first answers with something that is not a manifest for this platform: the second is used.
  rig.server.route("/latest-linux-x64.json", manifest("0.1.60", "https://x/a", "s", "windows-x64"));
  rig.server.route("/latest.json", manifest("0.1.51", "https://x/b", "s"));
  auto second = updater.check();
  ASSERT_TRUE(second.has_value()) << second.error().detail;
  ASSERT_TRUE(second->has_value());
  EXPECT_EQ((*second)->version, "0.1.51");

  // Once the first endpoint answers validly it wins, and the fallback is never used.
  rig.server.route("/latest-linux-x64.json", manifest("0.1.52", "https://x/c", "s"));
  EXPECT_EQ((*updater.check())->url, "https://x/c");

  // The running version, or an older one, is no update.
  rig.server.route("/latest-linux-x64.json", manifest("0.1.50", "https://x/c", "s"));
  // 0.1.50 equals the running version, so check succeeds with an empty offer.
  EXPECT_FALSE(updater.check()->has_value());
}

TEST(Updater, ChecksTheServerCertificateAndCapsTheAnswer) {
  Rig rig;
  rig.server.route("/latest.json", manifest("0.1.51", "https://x/b", "s"));
  UpdaterSettings untrusted = rig.settings();
  // A CA file that does not exist makes every fetch fail, which surfaces as the NoManifest detail.
  untrusted.ca_file = rig.dir / "missing-ca.pem";
  auto refused = Updater(untrusted).check();
  ASSERT_FALSE(refused.has_value());
  EXPECT_THAT(refused.error().detail, HasSubstr("no update server answered"));

  UpdaterSettings small = rig.settings();
  // Twenty bytes is shorter than any manifest built here, so the cap must trip.
  small.max_manifest_bytes = 20;
  auto capped = Updater(small).check();
  ASSERT_FALSE(capped.has_value());
  EXPECT_THAT(capped.error().detail, HasSubstr("more than 20 bytes"));
}

TEST(Updater, RefusesInstallsItMayNotReplace) {
  testing::TempDir dir;
  fs::create_directories(dir / "build" / "bin");
  // A folder that is not a packaged install is NotPackaged.
  auto development = locate_install(dir / "build" / "bin");
  ASSERT_FALSE(development.has_value());
  EXPECT_EQ(development.error().code, UpdateErrorCode::NotPackaged);
  // A system folder is refused as SystemInstall.
  auto system = locate_install("/usr/bin");
  ASSERT_FALSE(system.has_value());
  EXPECT_EQ(system.error().code, UpdateErrorCode::SystemInstall);
  // check fails at locate_install before any endpoint is used, so default settings with no server
  // suffice.
  EXPECT_EQ(Updater({.executable_dir = "/usr/bin"}).check().error().code, UpdateErrorCode::SystemInstall);
}

TEST(Updater, DownloadsVerifiesInstallsAndRestartsIntoTheNewVersion) {
  // Runs the full cycle for both signature kinds that SigningKey can make.
  for (const bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy signature" : "prehashed signature");
    Rig rig;
    rig.offer("0.1.51", "0.1.51", legacy);
    Updater updater(rig.settings());
    // Install before any download has nothing verified to take.
    EXPECT_EQ(updater.install().error().code, UpdateErrorCode::NothingToInstall);
    ASSERT_TRUE(updater.check().has_value());

    std::optional<std::uint64_t> announced;
    std::uint64_t received = 0;
    int finished = 0;
    auto downloaded = updater.download({.started = [&](auto length) { announced = length; },
                                        .progress = [&](std::uint64_t bytes) { received += bytes; },
                                        .finished = [&] { ++finished; }});
    ASSERT_TRUE(downloaded.has_value()) << downloaded.error().detail;
    const std::uint64_t size = fs::file_size(updater.download_file());
    // The announced length and the sum of all progress calls both equal the size on disk.
    EXPECT_EQ(announced, size);
    EXPECT_EQ(received, size);
    EXPECT_EQ(finished, 1);

    auto installed = updater.install();
    ASSERT_TRUE(installed.has_value()) << installed.error().detail;
    const fs::path root = rig.dir / "home" / "opt" / "tavorin";
    EXPECT_EQ(*installed, root / "bin" / "tavorin");
    EXPECT_EQ(installed_update_executable(), *installed);
    EXPECT_THAT(testing::read_file(root / "tavorin-release"), HasSubstr("version=0.1.51"));
    // The previous version and the staging folder are gone; only the install is left beside.
    EXPECT_THAT(names_in(root.parent_path()), ::testing::ElementsAre("tavorin"));
    // Restarting runs the installed path: the new version starts.
    const fs::path log = rig.dir / "restart.log";
    // Runs the installed executable with a log path in its environment; the test expects it to
    // write its version and arguments there.
    ASSERT_EQ(
        std::system(
            ("TAVORIN_TEST_RESTART_LOG='" + log.string() + "' '" + installed->string() + "' --x").c_str()),
        0);
    EXPECT_EQ(testing::read_file(log), "0.1.51 --x\n");
  }
}

TEST(Updater, RefusesBadDownloadsAndKeepsTheRunningVersion) {
  struct Case {
    const char* name;
    std::string offered;       // the manifest's version
    std::string signed_as;     // the version in the trusted comment
    bool tamper = false;       // the served archive differs from the signed one
    bool foreign_key = false;  // signed with another key
    const char* refusal;
    // Defaults to BadSignature when a case names no other code.
    UpdateErrorCode code = UpdateErrorCode::BadSignature;
  };
  // A null refusal marks the cases where check itself declines because the version is not newer.
  const Case cases[] = {
      {"rollback to an older version", "0.1.49", "0.1.49", false, false, nullptr},
      {"older archive served as newer", "0.1.51", "0.1.49", false, false, "signed as version 0.1.49",
       UpdateErrorCode::WrongRelease},
      {"same version signed", "0.1.50", "0.1.50", false, false, nullptr},
      {"tampered archive", "0.1.51", "0.1.51", true, false, "does not match its contents"},
      {"another key", "0.1.51", "0.1.51", false, true, "signed with another key",
       UpdateErrorCode::ForeignKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    const fs::path archive = make_release_archive(rig.dir.path(), c.offered);
    const SigningKey other(rig.dir.path(), "other");
    const std::string signature = (c.foreign_key ? other : rig.key).sign(archive, claim(c.signed_as));
    std::string bytes = testing::read_file(archive);
    // Flips the last bit of the served bytes only, so the signature was made over different
    // contents.
    if (c.tamper) bytes.back() ^= 1;
    rig.server.route("/archive.tar.zst", bytes);
    rig.server.route("/latest-linux-x64.json",
                     manifest(c.offered, rig.server.url("/archive.tar.zst"), signature));
    Updater updater(rig.settings());
    auto checked = updater.check();
    ASSERT_TRUE(checked.has_value()) << checked.error().detail;
    if (!c.refusal) {
      // Not newer is never offered, so download then has nothing to fetch.
      EXPECT_FALSE(checked->has_value());  // not newer: never offered
      EXPECT_FALSE(updater.download({}).has_value());
    } else {
      auto downloaded = updater.download({});
      ASSERT_FALSE(downloaded.has_value());
      EXPECT_EQ(downloaded.error().code, c.code);
      EXPECT_THAT(downloaded.error().detail, HasSubstr(c.refusal));
      // A refused download leaves no file at the download name.
      EXPECT_FALSE(fs::exists(updater.download_file()));
    }
    EXPECT_EQ(updater.install().error().code, UpdateErrorCode::NothingToInstall);
    // The running executable still holds its original content after every refusal.
    EXPECT_EQ(testing::read_file(rig.bin / "tavorin"), "old");
  }
}

// Signed correctly as 0.1.51 but built as 0.1.52, so download verifies and only install detects
// the mismatch.
TEST(Updater, AnArchiveThatIsNotTheSignedReleaseLeavesTheInstallAlone) {
  Rig rig;
  // Signed as 0.1.51, but the tree inside says 0.1.52.
  const fs::path archive = make_release_archive(rig.dir.path(), "0.1.52");
  const fs::path renamed = rig.dir / "a.tar.zst";
  // Renamed so the file served and signed is not at the path make_release_archive used.
  fs::rename(archive, renamed);
  rig.server.route("/archive.tar.zst", testing::read_file(renamed));
  rig.server.route("/latest-linux-x64.json", manifest("0.1.51", rig.server.url("/archive.tar.zst"),
                                                      rig.key.sign(renamed, claim("0.1.51"))));
  Updater updater(rig.settings());
  ASSERT_TRUE(updater.check().has_value());
  ASSERT_TRUE(updater.download({}).has_value());
  auto installed = updater.install();
  ASSERT_FALSE(installed.has_value());
  EXPECT_THAT(installed.error().detail, HasSubstr("not the signed TavorinPDF 0.1.51"));
  EXPECT_EQ(testing::read_file(rig.bin / "tavorin"), "old");
  // No staging folder or second install is left beside the original.
  EXPECT_THAT(names_in(rig.bin.parent_path().parent_path()), ::testing::ElementsAre("tavorin"));
}

TEST(Updater, RunsOneCheckOrDownloadAtATime) {
  Rig rig;
  rig.offer("0.1.51", "0.1.51");
  Updater updater(rig.settings());
  ASSERT_TRUE(updater.check().has_value());
  std::optional<UpdateResult<std::optional<UpdateOffer>>> during;
  // The started callback runs inside download while it still holds the busy turn, so the nested
  // check must fail at once with Busy instead of blocking.
  auto downloaded = updater.download({.started = [&](auto) { during = updater.check(); }});
  ASSERT_TRUE(downloaded.has_value()) << downloaded.error().detail;
  ASSERT_TRUE(during.has_value());
  ASSERT_FALSE(during->has_value());
  EXPECT_EQ(during->error().code, UpdateErrorCode::Busy);
}

}  // namespace
}  // namespace tavorin::shell
