#include "platform/platform_values.h"

#include <cstdlib>

namespace tavorin::platform {

namespace {

// An XDG base folder: the variable when it holds an absolute path (the XDG
// rule: relative values are ignored), else HOME joined with the fallback.
std::expected<std::filesystem::path, std::string> xdg_dir(const char* variable,
                                                          const char* home_relative) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') {
    return std::filesystem::path(value);
  }
  auto home = home_dir();
  if (!home) return std::unexpected(home.error());
  return *home / home_relative;
}

}  // namespace

std::expected<std::filesystem::path, std::string> home_dir() {
  const char* home = std::getenv("HOME");
  if (!home || home[0] == '\0') return std::unexpected(std::string("HOME не задан"));
  return std::filesystem::path(home);
}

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

std::expected<std::filesystem::path, std::string> executable_dir() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(error.message());
  return exe.parent_path();
}

std::vector<std::filesystem::path> system_font_dirs() {
  std::vector<std::filesystem::path> dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
  if (auto home = home_dir()) {
    dirs.push_back(*home / ".local/share/fonts");
    dirs.push_back(*home / ".fonts");
  }
  return dirs;
}

std::vector<std::filesystem::path> outline_text_font_candidates() {
  // Liberation Sans has Helvetica's metrics, the closest to the page's own text.
  return {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
          "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
          "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
          "/usr/share/fonts/TTF/DejaVuSans.ttf"};
}

}  // namespace tavorin::platform
