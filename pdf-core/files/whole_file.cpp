/*
 * Reads and writes whole files through POSIX descriptors, each held by Descriptor so it is closed
 * on every return. read_regular_file checks the opened descriptor with fstat before reading and
 * keeps reading past the reported size in case the file grew. write_whole_file creates or
 * truncates, narrows the permissions of an existing file, then writes through write_all_fd.
 */
#include "files/whole_file.h"

#include "files/write_all_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavorin::pdf {

namespace {

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);  // a failed close changes nothing for the caller
  }
};

// A file of ours that others may read, as an earlier version wrote it.
void narrow_to_owner(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
  // Only a regular file owned by the effective user, with some group or other bits set, is
  // changed. The new mode keeps the owner bits alone, so 0644 becomes 0600 and 0755 becomes 0700.
  // A failure here is ignored.
  if (info.st_uid != ::geteuid() || (info.st_mode & 077) == 0) return;
  (void)::fchmod(fd, info.st_mode & 0700);
}

// A path with an embedded NUL would be cut short by c_str, so it is refused as not found.
bool has_nul(const std::filesystem::path& path) { return path.native().find('\0') != std::string::npos; }

}  // namespace

std::expected<std::vector<std::uint8_t>, CoreError> read_regular_file(const std::filesystem::path& path,
                                                                      std::uint64_t size_limit) {
  if (has_nul(path)) return std::unexpected(CoreError::io_errno(ENOENT));
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. The type is then checked on the
  // open descriptor, so the file checked is the file read.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) return std::unexpected(CoreError::io_errno(errno));
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return std::unexpected(CoreError::io_errno(errno));
  if (S_ISDIR(info.st_mode)) return std::unexpected(CoreError::io_errno(EISDIR));
  if (!S_ISREG(info.st_mode)) return std::unexpected(CoreError::io_text("это не обычный файл"));
  if (static_cast<std::uint64_t>(info.st_size) > size_limit) {
    return std::unexpected(CoreError::io_text(kFileTooLargeText));
  }

  // The buffer starts at the reported size and grows 64 KiB at a time once full. That way a file
  // that grew, or that reports size 0, is still read to its end and checked against the limit
  // again.
  std::vector<std::uint8_t> content(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) content.resize(content.size() + 64 * 1024);  // the file grew
    const ssize_t got = ::read(file.fd, content.data() + filled, content.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(CoreError::io_errno(errno));
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
    if (filled > size_limit) return std::unexpected(CoreError::io_text(kFileTooLargeText));
  }
  content.resize(filled);
  return content;
}

std::expected<void, CoreError> write_whole_file(const std::filesystem::path& path,
                                                std::span<const std::uint8_t> bytes) {
  if (has_nul(path)) return std::unexpected(CoreError::io_errno(ENOENT));
  Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600)};
  if (file.fd < 0) return std::unexpected(CoreError::io_errno(errno));
  // The 0600 given to open applies only to a new file, so an existing file is narrowed here,
  // before any bytes are written.
  narrow_to_owner(file.fd);
  if (auto written = write_all_fd(file.fd, bytes); !written)
    return std::unexpected(CoreError::io(written.error()));
  return {};
}

}  // namespace tavorin::pdf
