// What a command may ask of the application it runs in: its folders and a
// way to send events to the page. The window shell provides one; the
// headless runner provides another.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavorin::backend {

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // The per-user application-support folder (not created here).
  virtual std::expected<std::filesystem::path, std::string> app_data_dir() const;
  // The per-user cache folder (not created here).
  virtual std::expected<std::filesystem::path, std::string> app_cache_dir() const;
  // Sends an event with a JSON payload to the page.
  virtual void emit(std::string_view event, std::string_view payload_json) = 0;
};

}  // namespace tavorin::backend
