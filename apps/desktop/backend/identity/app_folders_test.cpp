/*
 * Tests where the application folders land when the XDG variables are unset and HOME is missing or
 * empty, so that the user database supplies the home folder, and which error text is answered when
 * no home folder is known at all.
 */
#include "identity/app_folders.h"
#include "platform/platform_values.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tavorin::platform {
namespace {

// Sets or removes an environment variable for the length of a test.
class EnvironmentValue {
 public:
  // name_ keeps the pointer as given, so the name must outlive the object; every call here passes
  // a literal.
  EnvironmentValue(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~EnvironmentValue() { saved_ ? ::setenv(name_, saved_->c_str(), 1) : ::unsetenv(name_); }
  EnvironmentValue(const EnvironmentValue&) = delete;
  EnvironmentValue& operator=(const EnvironmentValue&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Without HOME (unset or empty) the folders lie in the home folder the
// user database records for this user.
TEST(PlatformFolders, WithoutHomeTheUserDatabaseGivesTheHomeFolder) {
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  const std::filesystem::path recorded = entry->pw_dir;
  EnvironmentValue data("XDG_DATA_HOME", nullptr);
  EnvironmentValue cache("XDG_CACHE_HOME", nullptr);
  // Each iteration's EnvironmentValue restores HOME when the iteration ends, so the unset and the
  // empty case both start from the same state.
  for (const char* home : {static_cast<const char*>(nullptr), ""}) {
    EnvironmentValue unset("HOME", home);
    EXPECT_EQ(home_dir(), recorded);
    EXPECT_EQ(application_support_dir(), recorded / ".local/share" / kApplicationId);
    EXPECT_EQ(cache_dir(), recorded / ".cache" / kApplicationId);
  }
  EnvironmentValue set("HOME", "/somewhere/else");
  EXPECT_EQ(cache_dir(), std::filesystem::path("/somewhere/else/.cache") / kApplicationId);
}

std::optional<std::string> no_account_home() { return std::nullopt; }

TEST(PlatformFolders, WithoutAnyHomeFolderTheFoldersAreUnknown) {
  EnvironmentValue home("HOME", nullptr);
  EnvironmentValue data("XDG_DATA_HOME", nullptr);
  // The account lookup is replaced by one that finds nothing and is reset before any assertion,
  // since ASSERT_FALSE would leave the test early with the replacement still in place.
  set_account_home_lookup(&no_account_home);
  const auto folder = application_support_dir();
  set_account_home_lookup(nullptr);
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error(), "домашний каталог неизвестен: HOME не задан, а в учётной записи его нет");
}

}  // namespace
}  // namespace tavorin::platform
