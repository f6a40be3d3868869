/*
 * Finds where a release install lives, checks that it may update itself, and replaces it with an
 * unpacked archive. locate_install goes from the executable folder to its parent and refuses
 * system installs, unpackaged copies and folders this user cannot write. install_archive unpacks
 * into a fresh folder beside that root and checks the unpacked release file and executable against
 * the signed release. It then swaps the two folders in one atomic exchange; the previous version
 * lands in the staging folder and is removed with it.
 */
#include "updater/update_install.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace tavorin::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* kReleaseFile = "tavorin-release";

bool writable(const fs::path& path) { return ::access(path.c_str(), W_OK) == 0; }

// A folder itself, not a link to one.
bool real_folder(const fs::path& path) {
  struct stat facts {};
  return ::lstat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

}  // namespace

std::expected<ReleaseInfo, std::string> read_release_file(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::unexpected(fmt::format("{} cannot be read", file.string()));
  ReleaseInfo info;
  std::string line;
  // Lines are name=value pairs split at the first '='. Lines without one are skipped, unknown
  // names are ignored, and a repeated name keeps its last value; for example, version=1.2=rc gives
  // the version "1.2=rc".
  while (std::getline(in, line)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (name == "product") info.product = value;
    if (name == "version") info.version = value;
    if (name == "platform") info.platform = value;
  }
  // All three fields must be non-empty, or the file counts as incomplete.
  if (info.product.empty() || info.version.empty() || info.platform.empty()) {
    return std::unexpected(fmt::format("{} is incomplete", file.string()));
  }
  return info;
}

UpdateResult<InstallPlace> locate_install(const fs::path& executable_dir) {
  std::error_code error;
  // Example: the executable folder /opt/tavorin/bin gives the root /opt/tavorin, with links in the
  // existing part of the path resolved.
  const fs::path root = fs::weakly_canonical(executable_dir / "..", error);
  // Only /usr itself or a path below it matches; /usrx does not, because of the trailing slash.
  if (!error && (root == "/usr" || root.string().starts_with("/usr/"))) {
    return update_failure(UpdateErrorCode::SystemInstall,
                          fmt::format("TavorinPDF is installed for the whole system in {}: it does not "
                                      "update itself; update it with the "
                                      "system's package manager",
                                      root.string()));
  }
  // A path resolution error is also reported as NotPackaged.
  if (error || !fs::exists(root / kReleaseFile, error)) {
    return update_failure(UpdateErrorCode::NotPackaged,
                          fmt::format("this copy of TavorinPDF ({}) was not installed from a release package "
                                      "and does not update itself",
                                      executable_dir.string()));
  }
  auto release = read_release_file(root / kReleaseFile);
  if (!release) return update_failure(UpdateErrorCode::NotPackaged, release.error());
  // The parent must be writable too, because the staging folder is made there and the exchange
  // changes its entries.
  if (!writable(root) || !writable(root.parent_path())) {
    return update_failure(UpdateErrorCode::ReadOnlyInstall,
                          fmt::format("TavorinPDF is installed in {}, which this user cannot change (a "
                                      "system-wide install): it does not "
                                      "update itself; update it the way it was installed",
                                      root.string()));
  }
  return InstallPlace{root, *release};
}

UpdateResult<fs::path> install_archive(const InstallPlace& place, const fs::path& archive,
                                       const ReleaseInfo& release, const UnpackLimits& limits) {
  // The staging folder goes beside the root so both sit on the same filesystem, which the rename
  // exchange needs.
  std::string pattern = (place.root.parent_path() / ".tavorin-update.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    return update_failure(
        UpdateErrorCode::SwapFailed,
        fmt::format("no room could be made beside {}: {}", place.root.string(), std::strerror(errno)));
  }
  const fs::path staging = pattern;
  auto cleanup = [&] {
    std::error_code ignored;
    fs::remove_all(staging, ignored);  // removes links, never what they point to
  };
  auto tree = unpack_release_archive(archive, staging, limits);
  if (!tree) {
    cleanup();
    return std::unexpected(tree.error());
  }
  // A tree that is a link rather than a folder is treated like a missing release file.
  auto unpacked = real_folder(*tree) ? read_release_file(*tree / kReleaseFile)
                                     : std::expected<ReleaseInfo, std::string>(std::unexpected(""));
  // The unpacked release needs a readable, complete release file and an executable bin/tavorin.
  if (!unpacked || ::access((*tree / "bin" / "tavorin").c_str(), X_OK) != 0) {
    cleanup();
    return update_failure(UpdateErrorCode::BadArchive, "the downloaded update is not a TavorinPDF release");
  }
  // The unpacked release must match the signed product, version and platform exactly, not merely
  // be newer.
  if (unpacked->product != release.product || unpacked->version != release.version ||
      unpacked->platform != release.platform) {
    cleanup();
    return update_failure(UpdateErrorCode::BadArchive,
                          fmt::format("the downloaded update holds {} {} for {}, not the signed {} {} for {}",
                                      unpacked->product, unpacked->version, unpacked->platform,
                                      release.product, release.version, release.platform));
  }
  // The exchange swaps the two names themselves; the install folder must be
  // one, not a link whose target would be swapped away and removed.
  if (!real_folder(place.root)) {
    cleanup();
    return update_failure(UpdateErrorCode::SwapFailed,
                          fmt::format("{} is not a folder; nothing was changed", place.root.string()));
  }
  // RENAME_EXCHANGE swaps both names in one step, so the install path never stands empty: it holds
  // either the old version or the new one.
  if (::renameat2(AT_FDCWD, tree->c_str(), AT_FDCWD, place.root.c_str(), RENAME_EXCHANGE) != 0) {
    const std::string reason = std::strerror(errno);
    cleanup();
    return update_failure(
        UpdateErrorCode::SwapFailed,
        fmt::format("the new version could not take the place of {}: {}; nothing was changed",
                    place.root.string(), reason));
  }
  cleanup();  // now the previous version
  // The returned path points into the root, which now holds the new version.
  return place.root / "bin" / "tavorin";
}

}  // namespace tavorin::shell
