/*
 * Installs a downloaded update over a release install that belongs to the user. locate_install
 * works from the executable's folder and accepts the install only if it is outside /usr, holds a
 * release file, and can be written along with its parent. install_archive then unpacks the archive
 * with tar into a fresh folder beside the root. It checks the tree for an executable and a release
 * file matching the signed release, swaps it with the root in one rename, and deletes the old
 * version.
 */
#include "core/update_install.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

extern char** environ;

namespace tavorin::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* kReleaseFile = "tavorin-release";

bool writable(const fs::path& path) { return ::access(path.c_str(), W_OK) == 0; }

// tar with its zstd filter, run directly (no shell); answers its exit status.
int run_tar(const fs::path& archive, const fs::path& into) {
  // argv points into these strings' buffers, so the strings must outlive the spawn;
  // --no-same-owner makes the extracted files belong to the user running tar.
  std::vector<std::string> words = {"tar", "--zstd",         "-x", "--no-same-owner",
                                    "-f",  archive.string(), "-C", into.string()};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input and output go to /dev/null; standard error stays inherited from this process.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int started = posix_spawnp(&child, "tar", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  // Retries a wait interrupted by a signal; a child killed by a signal answers -1 like a failed
  // spawn, so only exit status 0 counts as success.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::expected<ReleaseInfo, std::string> read_release_file(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::unexpected(fmt::format("{} cannot be read", file.string()));
  ReleaseInfo info;
  std::string line;
  // Lines without '=' are skipped; the value is everything after the first '=', and a repeated
  // name keeps its last value.
  while (std::getline(in, line)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (name == "product") info.product = value;
    if (name == "version") info.version = value;
    if (name == "platform") info.platform = value;
  }
  if (info.product.empty() || info.version.empty() || info.platform.empty()) {
    return std::unexpected(fmt::format("{} is incomplete", file.string()));
  }
  return info;
}

std::expected<InstallPlace, std::string> locate_install(const fs::path& executable_dir) {
  std::error_code error;
  // The root is the folder above the executable's folder, e.g. <root>/bin gives <root>;
  // weakly_canonical resolves the '..' and links in the existing part.
  const fs::path root = fs::weakly_canonical(executable_dir / "..", error);
  if (!error && (root == "/usr" || root.string().starts_with("/usr/"))) {
    return std::unexpected(fmt::format(
        "TavorinPDF is installed for the whole system in {}: it does not update itself; update it with the "
        "system's package manager",
        root.string()));
  }
  if (error || !fs::exists(root / kReleaseFile, error)) {
    return std::unexpected(fmt::format(
        "this copy of TavorinPDF ({}) was not installed from a release package and does not update itself",
        executable_dir.string()));
  }
  auto release = read_release_file(root / kReleaseFile);
  if (!release) return std::unexpected(release.error());
  // The parent must be writable too, because install_archive makes its staging folder beside the
  // root.
  if (!writable(root) || !writable(root.parent_path())) {
    return std::unexpected(fmt::format(
        "TavorinPDF is installed in {}, which this user cannot change (a system-wide install): it does not "
        "update itself; update it the way it was installed",
        root.string()));
  }
  return InstallPlace{root, *release};
}

std::expected<fs::path, std::string> install_archive(const InstallPlace& place, const fs::path& archive,
                                                     const ReleaseInfo& release) {
  // Staging beside the root keeps the unpacked tree on the root's filesystem, which the rename
  // below needs.
  std::string pattern = (place.root.parent_path() / ".tavorin-update.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    return std::unexpected(
        fmt::format("no room could be made beside {}: {}", place.root.string(), std::strerror(errno)));
  }
  const fs::path staging = pattern;
  auto cleanup = [&] {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
  };
  if (run_tar(archive, staging) != 0) {
    cleanup();
    return std::unexpected("the downloaded update could not be unpacked");
  }
  // The archive holds one top folder with the release inside.
  fs::path tree;
  std::error_code error;
  // Exactly one directory is accepted: a second entry or a plain file clears tree, and a failed
  // listing leaves it empty, both rejected below.
  for (const auto& entry : fs::directory_iterator(staging, error)) {
    if (!tree.empty() || !entry.is_directory()) {
      tree.clear();
      break;
    }
    tree = entry.path();
  }
  auto unpacked = tree.empty() ? std::expected<ReleaseInfo, std::string>(std::unexpected(""))
                               : read_release_file(tree / kReleaseFile);
  if (!unpacked || ::access((tree / "bin" / "tavorin").c_str(), X_OK) != 0) {
    cleanup();
    return std::unexpected("the downloaded update is not a TavorinPDF release");
  }
  if (unpacked->product != release.product || unpacked->version != release.version ||
      unpacked->platform != release.platform) {
    cleanup();
    return std::unexpected(fmt::format(
        "the downloaded update holds {} {} for {}, not the signed {} {} for {}", unpacked->product,
        unpacked->version, unpacked->platform, release.product, release.version, release.platform));
  }
  // RENAME_EXCHANGE swaps both paths in one step, so the root always names a whole tree;
  // afterwards tree's path, inside staging, holds the previous install.
  if (::renameat2(AT_FDCWD, tree.c_str(), AT_FDCWD, place.root.c_str(), RENAME_EXCHANGE) != 0) {
    const std::string reason = std::strerror(errno);
    cleanup();
    return std::unexpected(
        fmt::format("the new version could not take the place of {}: {}; nothing was changed",
                    place.root.string(), reason));
  }
  cleanup();  // now the previous version
  return place.root / "bin" / "tavorin";
}

}  // namespace tavorin::shell
