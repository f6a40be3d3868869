// Sets (or removes) an environment variable for one test and puts the old
// value back afterwards; and the same for the user database's home folder.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/platform_values.h"

namespace tavorin::backend::testing {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (saved_) {
      ::setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// Stands in for the user database's home folder for one test (nothing: the
// database records none) and puts the real lookup back afterwards.
class ScopedAccountHome {
 public:
  explicit ScopedAccountHome(std::optional<std::string> home) {
    recorded() = std::move(home);
    platform::set_account_home_lookup(&lookup);
  }
  ~ScopedAccountHome() { platform::set_account_home_lookup(nullptr); }
  ScopedAccountHome(const ScopedAccountHome&) = delete;
  ScopedAccountHome& operator=(const ScopedAccountHome&) = delete;

 private:
  static std::optional<std::string>& recorded() {
    static std::optional<std::string> home;
    return home;
  }
  static std::optional<std::string> lookup() { return recorded(); }
};

}  // namespace tavorin::backend::testing
