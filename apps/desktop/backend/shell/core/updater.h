// The update cycle of the window shell: check the release manifest, download
// the archive for this platform, verify its signature, install it in place
// of the running install. One check or download runs at a time; install
// takes only a download that completed and verified. The signed trusted
// comment must name this product, the offered version and this platform,
// and a version not newer than the running one is refused (no rollback).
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

#include "core/update_fetch.h"
#include "core/update_manifest.h"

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
  std::uint64_t max_archive_bytes = std::uint64_t{1} << 30;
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
  std::expected<std::optional<UpdateOffer>, std::string> check();
  // Downloads and verifies the offer of the last check.
  std::expected<void, std::string> download(const DownloadEvents& events);
  // Installs the verified download; answers the installed executable.
  std::expected<std::filesystem::path, std::string> install();

  const UpdaterSettings& settings() const { return settings_; }

 private:
  struct Ready {
    std::filesystem::path archive;
    UpdateOffer offer;
  };
  std::expected<void, std::string> verify(const std::filesystem::path& archive,
                                          const UpdateOffer& offer) const;

  UpdaterSettings settings_;
  std::atomic<bool> busy_{false};
  std::mutex mutex_;  // guards offer_ and ready_
  std::optional<UpdateOffer> offer_;
  std::optional<Ready> ready_;
};

// The executable a completed install put in place (what a restart runs), if any.
std::optional<std::filesystem::path> installed_update_executable();

}  // namespace tavorin::shell
