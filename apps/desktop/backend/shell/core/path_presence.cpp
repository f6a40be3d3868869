/*
 * Answers whether a path names an entry, judging a link by itself, so a dangling link counts as
 * present.
 */
#include "core/path_presence.h"

#include <filesystem>
#include <system_error>

namespace tavorin::shell {

bool path_present(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  return !error && std::filesystem::exists(status);
}

}  // namespace tavorin::shell
