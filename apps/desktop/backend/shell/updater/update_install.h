// The packaged install the updater replaces: the folder above the running
// executable's, recognised by its "tavorin-release" file. A new version is
// unpacked beside it and exchanged with it in one rename, so at every moment
// one complete version is in place; the old one is removed only after.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "updater/update_error.h"
#include "updater/update_unpack.h"

namespace tavorin::shell {

struct ReleaseInfo {
  std::string product;
  std::string version;
  std::string platform;
};

struct InstallPlace {
  std::filesystem::path root;  // holds bin/tavorin and tavorin-release
  ReleaseInfo release;
};

// The install the executable in `executable_dir` belongs to, when this
// user may replace it; otherwise the reason in plain words.
UpdateResult<InstallPlace> locate_install(const std::filesystem::path& executable_dir);

// Unpacks `archive` (.tar.zst, one top folder; see update_unpack.h) beside
// the install, checks that it is `release`, and swaps it in. Answers the new
// executable's path; on failure the install is as it was.
UpdateResult<std::filesystem::path> install_archive(const InstallPlace& place,
                                                    const std::filesystem::path& archive,
                                                    const ReleaseInfo& release, const UnpackLimits& limits);

std::expected<ReleaseInfo, std::string> read_release_file(const std::filesystem::path& file);

}  // namespace tavorin::shell
