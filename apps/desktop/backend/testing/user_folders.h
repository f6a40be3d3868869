// Points the per-user data and cache folders (XDG_DATA_HOME, XDG_CACHE_HOME)
// at a fresh temporary folder for the life of the object, so command tests
// never touch the real user's files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tavorin::backend::testing {

class UserFolders {
 public:
  UserFolders();
  ~UserFolders();
  UserFolders(const UserFolders&) = delete;
  UserFolders& operator=(const UserFolders&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // <root>/data/app.tavorin.desktop and <root>/cache/app.tavorin.desktop.
  std::filesystem::path app_data() const;
  std::filesystem::path app_cache() const;

 private:
  std::filesystem::path root_;
  std::optional<std::string> saved_data_;
  std::optional<std::string> saved_cache_;
};

}  // namespace tavorin::backend::testing
