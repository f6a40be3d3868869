/*
 * Writes a whole span to a file descriptor, retrying writes interrupted by EINTR and moving past
 * each partial write until every byte is out or an error code is returned.
 */
#include "files/write_all_fd.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

#include <algorithm>

namespace tavorin::pdf {

std::expected<void, std::error_code> write_all_fd(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::size_t chunk = std::min<std::size_t>(bytes.size(), INT_MAX);
    const ssize_t written = ::write(fd, bytes.data(), chunk);
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    // A zero return makes no progress, so without this check the loop could repeat the same write
    // forever.
    if (written == 0) return std::unexpected(std::make_error_code(std::errc::io_error));
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace tavorin::pdf
