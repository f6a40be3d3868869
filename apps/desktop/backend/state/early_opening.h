// Documents named on the command line, opened while the window and its page
// start: the page asks for them only once it runs, and then finds them
// ready instead of waiting for the file to be read.
#pragma once

#include <chrono>
#include <expected>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "document/open_file.h"
#include "errors/core_error.h"

namespace tavorin::backend {

using OpenResult = std::expected<pdf::OpenedDocument, pdf::CoreError>;

class EarlyOpening {
 public:
  // An opening nobody asks for within this time is given up.
  static constexpr std::chrono::seconds kKeptFor{60};

  EarlyOpening() = default;
  EarlyOpening(const EarlyOpening&) = delete;
  EarlyOpening& operator=(const EarlyOpening&) = delete;

  // Starts opening `path` (without a password) on a thread of its own.
  void start(const std::string& path);

  // The outcome of the opening started for `path`, waited for when it is
  // still running; taken once. Nothing when none was started for that path
  // or it was given up.
  std::optional<OpenResult> take(const std::string& path);

 private:
  struct Opening {
    std::string path;
    std::chrono::steady_clock::time_point started;
    std::future<OpenResult> result;
  };
  std::mutex mutex_;
  std::vector<Opening> openings_;
};

// True for a name that ends in ".pdf", letter case ignored: the files worth
// opening early (pictures are turned into documents by the page's request).
bool opens_early(const std::string& path);

}  // namespace tavorin::backend
