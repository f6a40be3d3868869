/*
 * Gives a test its own user data and cache folders. The constructor creates a fresh temporary root
 * and points XDG_DATA_HOME and XDG_CACHE_HOME under it. The destructor puts the old variables back
 * and deletes the root. app_data and app_cache name the application's subfolders there, which
 * nothing here creates.
 */
#include "testing/user_folders.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>

#include "identity/app_folders.h"

namespace tavorin::backend::testing {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> current(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace

UserFolders::UserFolders() : saved_data_(current("XDG_DATA_HOME")), saved_cache_(current("XDG_CACHE_HOME")) {
  std::string pattern = (fs::temp_directory_path() / "tavorin-user-XXXXXX").string();
  // mkdtemp fills in the six X's in place and creates the folder, so each instance gets its own
  // root.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
}

UserFolders::~UserFolders() {
  restore("XDG_DATA_HOME", saved_data_);
  restore("XDG_CACHE_HOME", saved_cache_);
  std::error_code ignored;
  // Gives the owner full rights on the root again, so remove_all can list and delete it even if a
  // test took them away; errors are ignored because a destructor cannot report them.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

fs::path UserFolders::app_data() const { return root_ / "data" / platform::kApplicationId; }
fs::path UserFolders::app_cache() const { return root_ / "cache" / platform::kApplicationId; }

}  // namespace tavorin::backend::testing
