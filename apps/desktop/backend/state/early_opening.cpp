/*
 * Keeps a mutex-guarded list of background openings. start launches each one on its own thread,
 * and take hands one over a single time. take also drops any opening older than kKeptFor, so
 * unclaimed documents do not pile up.
 */
#include "state/early_opening.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tavorin::backend {

void EarlyOpening::start(const std::string& path) {
  // The thread starts before the lock is taken, so take is not held up by a thread launch; the
  // path is copied into the lambda so it outlives the caller's string.
  auto result =
      std::async(std::launch::async, [path] { return pdf::open_document_file(path, std::nullopt); });
  std::lock_guard lock(mutex_);
  openings_.push_back(Opening{path, std::chrono::steady_clock::now(), std::move(result)});
}

std::optional<OpenResult> EarlyOpening::take(const std::string& path) {
  std::vector<Opening> dropped;  // given up, closed outside the lock
  std::optional<Opening> found;
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    for (auto it = openings_.begin(); it != openings_.end();) {
      // Expired entries are dropped even when they match the path asked for, so a late take gets
      // nothing.
      if (now - it->started > kKeptFor) {
        dropped.push_back(std::move(*it));
      } else if (!found && it->path == path) {
        found.emplace(std::move(*it));
      } else {
        ++it;
        continue;
      }
      it = openings_.erase(it);
    }
  }
  if (!found) return std::nullopt;
  // get blocks until the opening finishes; the dropped futures are destroyed after the lock is
  // released, where a std::async future waits for its thread.
  return found->result.get();
}

bool opens_early(const std::string& path) {
  constexpr std::string_view kExtension = ".pdf";
  if (path.size() < kExtension.size()) return false;
  // Compares the last four characters, lowering the path's side only: in "/a/SCAN.PDF", ".PDF"
  // lowers to ".pdf" and matches.
  return std::equal(kExtension.begin(), kExtension.end(), path.end() - kExtension.size(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace tavorin::backend
