/*
 * Makes each prefix of the path in turn with mkdir at 0700, reporting prefixes that already exist
 * instead of failing, then checks that the whole path names a directory.
 */
#include "files/private_folders.h"

#include <sys/stat.h>

#include <cerrno>

namespace tavorin::pdf {

std::expected<void, std::error_code> create_private_folders(
    const std::filesystem::path& folder,
    const std::function<void(const std::filesystem::path&)>& already_there) {
  if (folder.empty()) return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0) continue;
    if (errno != EEXIST) return std::unexpected(std::error_code(errno, std::generic_category()));
    if (already_there) already_there(partial);
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0)
    return std::unexpected(std::error_code(errno, std::generic_category()));
  // mkdir also reports EEXIST for a file, so only this check turns a file at the path's end into
  // not_a_directory.
  if (!S_ISDIR(info.st_mode)) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
  return {};
}

}  // namespace tavorin::pdf
