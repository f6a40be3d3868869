// HTTPS downloads for the updater (libcurl): https only, also after
// redirects; the server's certificate and host name are checked; a stalled
// or overlong transfer is stopped; a body over its size cap is refused.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "updater/update_error.h"

namespace tavorin::shell {

struct FetchLimits {
  std::uint64_t max_bytes = 0;
  long connect_timeout_s = 15;
  long total_timeout_s = 0;                      // 0: no overall limit (large archives on slow links)
  long stall_timeout_s = 30;                     // under 1 byte/s for this long ends the transfer
  std::optional<std::filesystem::path> ca_file;  // trusted roots; the system's when absent
};

// The transfer's events: the announced length once (absent when unknown),
// then each received chunk's size.
struct FetchProgress {
  std::function<void(std::optional<std::uint64_t>)> started;
  std::function<void(std::uint64_t)> chunk;
};

// The whole body of a small answer (a manifest).
UpdateResult<std::string> fetch_text(const std::string& url, const FetchLimits& limits);

// The body into `file`, created or replaced (a link in its place is refused,
// never followed) and readable by this user only; removed on failure.
UpdateResult<std::uint64_t> fetch_to_file(const std::string& url, const std::filesystem::path& file,
                                          const FetchLimits& limits, const FetchProgress& progress);

}  // namespace tavorin::shell
