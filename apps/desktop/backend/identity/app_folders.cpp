#include "identity/app_folders.h"

#include <cstdlib>

#include "platform/platform_values.h"

namespace tavorin::platform {

namespace {

// An XDG base folder: the variable when it holds an absolute path (the XDG
// rule: relative values are ignored), else the home folder joined with the fallback.
std::expected<std::filesystem::path, std::string> xdg_dir(const char* variable, const char* home_relative) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') {
    return std::filesystem::path(value);
  }
  auto home = home_dir();
  if (!home) return std::unexpected(home.error());
  return *home / home_relative;
}

}  // namespace

std::expected<std::filesystem::path, std::string> application_support_dir() {
  auto base = xdg_dir("XDG_DATA_HOME", ".local/share");
  if (!base) return base;
  return *base / kApplicationId;
}

std::expected<std::filesystem::path, std::string> cache_dir() {
  auto base = xdg_dir("XDG_CACHE_HOME", ".cache");
  if (!base) return base;
  return *base / kApplicationId;
}

std::expected<std::filesystem::path, std::string> picture_cache_dir() {
  auto base = cache_dir();
  if (!base) return base;
  return *base / kPictureCacheFolderName;
}

}  // namespace tavorin::platform
