/*
 * Default folder answers of AppHandle, taken straight from the platform's application-support and
 * cache lookups; subclasses may override them.
 */
#include "state/app_handle.h"

#include "identity/app_folders.h"

namespace tavorin::backend {

std::expected<std::filesystem::path, std::string> AppHandle::app_data_dir() const {
  return platform::application_support_dir();
}

std::expected<std::filesystem::path, std::string> AppHandle::app_cache_dir() const {
  return platform::cache_dir();
}

}  // namespace tavorin::backend
