// The update cycle of the window shell: check the release manifest, download
// the archive for this platform, verify its signature, install it in place
// of the running install. One check or download runs at a time; install
// takes only a download that completed and verified. The signed trusted
// comment must name this product, the offered version and this platform,
// and a version not newer than the running one is refused (no rollback).
// Of the unsigned manifest only a plain version number reaches the page;
// the download is kept under a name of the updater's own.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "updater/update_error.h"
#include "updater/update_fetch.h"
#include "updater/update_manifest.h"
#include "updater/update_unpack.h"

namespace tavorin::shell {

struct UpdaterSettings {
  std::string product;
  std::string current_version;
  std::string platform;
  std::vector<std::string> endpoints;  // "{{target}}" still in them
  std::string public_key;
  std::filesystem::path executable_dir;          // of the running install
  std::filesystem::path download_dir;            // where the archive is kept until installed
  std::optional<std::filesystem::path> ca_file;  // trusted roots; the system's when absent
  std::uint64_t max_manifest_bytes = 1 << 20;
  // A release archive is tens of megabytes; anything near these is no release.
  std::uint64_t max_archive_bytes = std::uint64_t{256} << 20;
  UnpackLimits unpack{};
  long manifest_timeout_s = 30;
};

struct DownloadEvents {
  std::function<void(std::optional<std::uint64_t>)> started;  // the announced length
  std::function<void(std::uint64_t)> progress;                // bytes since the last call
  std::function<void()> finished;
};

class Updater {
 public:
  explicit Updater(UpdaterSettings settings);

  // A newer version on offer, nothing when the running one is the newest.
  UpdateResult<std::optional<UpdateOffer>> check();
  // Downloads and verifies the offer of the last check.
  UpdateResult<void> download(const DownloadEvents& events);
  // Installs the verified download; answers the installed executable.
  UpdateResult<std::filesystem::path> install();
  // Where a download is kept until it is installed.
  std::filesystem::path download_file() const;

  const UpdaterSettings& settings() const { return settings_; }

 private:
  struct Ready {
    std::filesystem::path archive;
    UpdateOffer offer;
  };
  UpdateResult<void> verify(const std::filesystem::path& archive, const UpdateOffer& offer) const;

  UpdaterSettings settings_;
  std::atomic<bool> busy_{false};
  std::mutex mutex_;  // guards offer_ and ready_
  std::optional<UpdateOffer> offer_;
  std::optional<Ready> ready_;
};

// The executable a completed install put in place (what a restart runs), if any.
std::optional<std::filesystem::path> installed_update_executable();

}  // namespace tavorin::shell
