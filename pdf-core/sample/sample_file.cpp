#include "sample/sample_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/private_temp_dir.h"
#include "sample/sample_document.h"

namespace tavorin::pdf {

namespace {

std::expected<void, CoreError> write_whole_file(const std::string& path,
                                                const std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(CoreError::io_errno(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      const int error = wrote < 0 ? errno : EIO;
      ::close(fd);
      return std::unexpected(CoreError::io_errno(error));
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (::close(fd) != 0) return std::unexpected(CoreError::io_errno(errno));
  return {};
}

}  // namespace

std::expected<std::string, CoreError> write_sample_file() {
  const std::vector<std::uint8_t> bytes = sample_document();
  auto dir = platform::private_temp_dir();
  if (!dir) return std::unexpected(CoreError::io_text(dir.error()));
  const std::string path = (*dir / kSampleFileName).string();
  const std::string partial = (*dir / (std::string(".") + kSampleFileName + ".part")).string();
  if (auto written = write_whole_file(partial, bytes); !written) {
    ::unlink(partial.c_str());
    return std::unexpected(written.error());
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(partial.c_str());
    return std::unexpected(CoreError::io_errno(error));
  }
  return path;
}

}  // namespace tavorin::pdf
