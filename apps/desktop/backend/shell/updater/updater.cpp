/*
 * Runs the update cycle in three calls that must come in order: check picks the first endpoint
 * whose manifest parses and decides whether it is newer, download fetches and verifies that offer
 * into a fixed file, and install verifies it again and puts it in place. Each call takes the
 * shared busy flag through BusyTurn and fails with Busy instead of waiting when another call holds
 * it. The offer and the verified download live in offer_ and ready_ under mutex_, which is never
 * held across network or disk work. A finished install records its executable in a process-wide
 * slot that installed_update_executable reads.
 */
#include "updater/updater.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include "updater/update_install.h"
#include "updater/update_signature.h"

namespace tavorin::shell {

namespace fs = std::filesystem;

namespace {

// Process-wide rather than per Updater, so the installed path can be read without holding an
// Updater; guarded by installed_mutex alone.
std::mutex installed_mutex;
std::optional<fs::path> installed_executable;

constexpr std::string_view kBusy = "an update check or download is already running";

// Holds the one-at-a-time flag for the length of one operation.
class BusyTurn {
 public:
  // exchange returns the earlier value, so held_ is true only for the caller that turned the flag
  // from false to true.
  explicit BusyTurn(std::atomic<bool>& flag) : flag_(flag), held_(!flag.exchange(true)) {}
  ~BusyTurn() {
    // A refused turn leaves the flag alone, so it cannot release a turn that another call still
    // holds.
    if (held_) flag_ = false;
  }
  bool held() const { return held_; }

 private:
  std::atomic<bool>& flag_;
  bool held_;
};

}  // namespace

std::optional<fs::path> installed_update_executable() {
  std::lock_guard lock(installed_mutex);
  return installed_executable;
}

Updater::Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

UpdateResult<std::optional<UpdateOffer>> Updater::check() {
  BusyTurn turn(busy_);
  if (!turn.held()) return update_failure(UpdateErrorCode::Busy, std::string(kBusy));
  // Refuses before any server is asked when the running install may not be replaced; the located
  // place itself is not needed by check.
  if (auto place = locate_install(settings_.executable_dir); !place) return std::unexpected(place.error());
  FetchLimits limits{.max_bytes = settings_.max_manifest_bytes,
                     .total_timeout_s = settings_.manifest_timeout_s,
                     .ca_file = settings_.ca_file};
  // Collects each endpoint's reason, joined by "; ", for the NoManifest error returned when no
  // endpoint gives a usable manifest.
  std::string failures;
  for (const std::string& pattern : settings_.endpoints) {
    const std::string address = endpoint_address(pattern, settings_.platform, settings_.current_version);
    auto answer = fetch_text(address, limits);
    if (!answer) {
      if (!failures.empty()) failures += "; ";
      failures += answer.error().detail;
      continue;
    }
    auto offer = read_update_manifest(*answer, settings_.platform);
    if (!offer) {
      if (!failures.empty()) failures += "; ";
      // Manifest errors carry no address, so it is prefixed here; fetch errors are appended as
      // their detail stands.
      failures += fmt::format("{}: {}", address, offer.error());
      continue;
    }
    // Locked only after fetching, so a slow server never blocks other access to offer_ and ready_.
    std::lock_guard lock(mutex_);
    // The first manifest that parses decides, even when it is not newer: an equal or older version
    // clears offer_ and ends the search, so a later download finds nothing to fetch.
    if (compare_versions(offer->version, settings_.current_version) <= 0) {
      offer_.reset();
      return std::nullopt;
    }
    // A verified download stays ready only when it is the very version now offered; otherwise
    // install could put in place a release this check no longer offers.
    if (!ready_ || ready_->offer.version != offer->version) ready_.reset();
    offer_ = *offer;
    return offer_;
  }
  // Only an empty endpoint list reaches here with nothing tried, since every tried endpoint either
  // returns or adds to failures.
  if (settings_.endpoints.empty())
    return update_failure(UpdateErrorCode::NoServer, "no update server is configured");
  return update_failure(UpdateErrorCode::NoManifest,
                        fmt::format("no update server answered with a release manifest ({})", failures));
}

UpdateResult<void> Updater::verify(const fs::path& archive, const UpdateOffer& offer) const {
  auto signature =
      verify_minisign_file(archive, settings_.public_key, offer.signature, settings_.max_archive_bytes);
  if (!signature) return std::unexpected(signature.error());
  // Checks run in this order: product and platform, then the signed version against the offer,
  // then against the running one; the first mismatch is the error returned.
  const ReleaseClaim claim = read_release_claim(signature->trusted_comment);
  if (claim.product != settings_.product || claim.platform != settings_.platform) {
    return update_failure(UpdateErrorCode::WrongRelease,
                          fmt::format("the update is signed for {} on {}, not for {} on {}", claim.product,
                                      claim.platform, settings_.product, settings_.platform));
  }
  if (claim.version != offer.version) {
    return update_failure(
        UpdateErrorCode::WrongRelease,
        fmt::format("the update is signed as version {}, but offered as {}", claim.version, offer.version));
  }
  // Refused even with a valid signature, so an older signed release cannot be served as a
  // downgrade; running 0.1.50 refuses both 0.1.50 and 0.1.49.
  if (compare_versions(claim.version, settings_.current_version) <= 0) {
    return update_failure(
        UpdateErrorCode::NotNewer,
        fmt::format("the update's version {} is not newer than the running {}; it is refused", claim.version,
                    settings_.current_version));
  }
  return {};
}

// The name is fixed and never taken from the offered URL.
fs::path Updater::download_file() const { return settings_.download_dir / "tavorin-update.tar.zst"; }

UpdateResult<void> Updater::download(const DownloadEvents& events) {
  BusyTurn turn(busy_);
  if (!turn.held()) return update_failure(UpdateErrorCode::Busy, std::string(kBusy));
  std::optional<UpdateOffer> offer;
  {
    std::lock_guard lock(mutex_);
    // Copies the offer and drops any earlier ready download before the long fetch, so a download
    // that fails leaves nothing installable.
    offer = offer_;
    ready_.reset();
  }
  if (!offer) {
    return update_failure(UpdateErrorCode::NothingToDownload,
                          "no update has been found to download; check for updates first");
  }
  std::error_code error;
  // Errors here go unchecked; a directory that cannot be made makes the fetch below fail instead.
  // The chmod keeps the folder to its owner.
  fs::create_directories(settings_.download_dir, error);
  ::chmod(settings_.download_dir.c_str(), 0700);
  const fs::path archive = download_file();
  FetchLimits limits{.max_bytes = settings_.max_archive_bytes, .ca_file = settings_.ca_file};
  FetchProgress progress{events.started, events.progress};
  auto received = fetch_to_file(offer->url, archive, limits, progress);
  if (!received) return std::unexpected(received.error());
  if (auto verified = verify(archive, *offer); !verified) {
    // A file that fails verification is removed, so nothing unverified stays at the download name.
    fs::remove(archive, error);
    return std::unexpected(verified.error());
  }
  // finished is called before ready_ is set and outside the lock.
  if (events.finished) events.finished();
  std::lock_guard lock(mutex_);
  ready_ = Ready{archive, *offer};
  return {};
}

UpdateResult<fs::path> Updater::install() {
  BusyTurn turn(busy_);
  if (!turn.held()) return update_failure(UpdateErrorCode::Busy, std::string(kBusy));
  std::optional<Ready> ready;
  {
    std::lock_guard lock(mutex_);
    // Copied out so the lock is not held during verification and installing.
    ready = ready_;
  }
  if (!ready) {
    return update_failure(UpdateErrorCode::NothingToInstall,
                          "no complete, verified update has been downloaded to install");
  }
  auto place = locate_install(settings_.executable_dir);
  if (!place) return std::unexpected(place.error());
  // Checked again: the file has waited on disk since it was downloaded.
  if (auto verified = verify(ready->archive, ready->offer); !verified)
    return std::unexpected(verified.error());
  // Receives the signed product, version and platform, against which the unpacked release is held.
  auto executable = install_archive(*place, ready->archive,
                                    ReleaseInfo{settings_.product, ready->offer.version, settings_.platform},
                                    settings_.unpack);
  if (!executable) return std::unexpected(executable.error());
  std::error_code error;
  // Removal errors are ignored: the install itself has already succeeded.
  fs::remove(ready->archive, error);
  {
    std::lock_guard lock(mutex_);
    // Both are cleared, so a second install answers NothingToInstall until a new check and
    // download.
    ready_.reset();
    offer_.reset();
  }
  std::lock_guard lock(installed_mutex);
  installed_executable = *executable;
  return *executable;
}

}  // namespace tavorin::shell
