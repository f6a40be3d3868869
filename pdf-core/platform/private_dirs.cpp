/*
 * Creates a folder path one component at a time, making each missing folder with mode 0700.
 * Existing folders at or below the component equal to kApplicationId are narrowed to owner-only
 * access. It succeeds only when the whole path ends up as a folder.
 */
#include "platform/private_dirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform_values.h"

namespace tavorin::platform {

namespace {

// Narrows a folder of ours that others may enter; one owned by someone
// else is left alone (it cannot be changed anyway).
void narrow_to_owner(const std::filesystem::path& folder) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link in the path is left as it is.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
  // Only a folder the effective user owns that grants some group or other bit is changed; for
  // example, 0755 becomes 0700.
  if (info.st_uid != ::geteuid() || (info.st_mode & 077) == 0) return;
  (void)::chmod(folder.c_str(), info.st_mode & 0700);
}

}  // namespace

std::expected<void, std::error_code> create_private_dirs(const std::filesystem::path& folder) {
  if (folder.empty()) return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
  std::filesystem::path partial;
  bool ours = false;
  for (const auto& part : folder) {
    partial /= part;
    // Once a component equals kApplicationId, it and every deeper component count as ours.
    ours = ours || part == kApplicationId;
    if (::mkdir(partial.c_str(), 0700) == 0) continue;
    // EEXIST is also returned for an existing file, so the final stat below refuses a path that is
    // not a folder.
    if (errno != EEXIST) return std::unexpected(std::error_code(errno, std::generic_category()));
    if (ours) narrow_to_owner(partial);
  }
  struct stat info {};
  // stat follows links, so a final link to a folder is accepted.
  if (::stat(folder.c_str(), &info) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  if (!S_ISDIR(info.st_mode)) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
  return {};
}

}  // namespace tavorin::platform
