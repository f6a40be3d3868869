#include "files/replacing_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cerrno>
#include <filesystem>
#include <utility>

namespace tavorin::pdf {

namespace {

namespace fs = std::filesystem;

int fsync_retrying(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result;
}

// Ten bytes from the system's randomness; should it fail, from the clock,
// the process id and a counter, which still differ between writers.
std::array<unsigned char, 10> name_noise() {
  std::array<unsigned char, 10> noise{};
  std::size_t filled = 0;
  while (filled < noise.size()) {
    const ssize_t got = ::getrandom(noise.data() + filled, noise.size() - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (errno != EINTR) {
      static std::atomic<std::uint64_t> counter{0};
      std::uint64_t mix =
          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
          (static_cast<std::uint64_t>(::getpid()) << 40) ^ (counter++ * 0x9E3779B97F4A7C15ull);
      for (auto& byte : noise) {
        byte = static_cast<unsigned char>(mix);
        mix = (mix >> 8) | (mix << 56);
        mix *= 0xBF58476D1CE4E5B9ull;
      }
      break;
    }
  }
  return noise;
}

// "." + ten random letters and digits + the suffix: 23 bytes, whatever the target.
std::string random_temporary_name() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".";
  for (unsigned char byte : name_noise()) name += kAlphabet[byte % (sizeof(kAlphabet) - 1)];
  return name + kTemporarySuffix;
}

// Names are drawn until one is free: an existing file is somebody else's.
constexpr int kNameAttempts = 100;

}  // namespace

std::string temporary_folder_for(const std::string& target) {
  const fs::path parent = fs::path(target).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::expected<ReplacingFile, CoreError> ReplacingFile::create(const std::string& target) {
  if (target.empty()) return std::unexpected(CoreError::io_errno(ENOENT));
  if (target.find('\0') != std::string::npos) return std::unexpected(CoreError::io_errno(EINVAL));

  mode_t mode = 0666;  // before the process's file-creation mask
  bool keep_mode = false;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return std::unexpected(CoreError::io_errno(EISDIR));
    // The rename would put the document in the place of a FIFO or a device.
    if (!S_ISREG(existing.st_mode)) return std::unexpected(CoreError::io_text(kNotARegularFileText));
    mode = existing.st_mode & 07777;
    keep_mode = true;
  }

  const fs::path folder = temporary_folder_for(target);
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    temporary = (folder / random_temporary_name()).string();
    fd = ::open(temporary.c_str(), flags, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return std::unexpected(CoreError::io_errno(errno));
  if (keep_mode && ::fchmod(fd, mode) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(CoreError::io_errno(error));
  }
  return ReplacingFile(target, temporary, fd);
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)),
      done_(std::exchange(other.done_, true)) {}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::discard() {
  if (done_) return;
  done_ = true;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());  // our own file, by its unique name; a failing removal is ignored
}

std::expected<void, CoreError> ReplacingFile::commit() {
  if (done_) return std::unexpected(CoreError::io_errno(EBADF));
  if (fsync_retrying(fd_) != 0) {
    const int error = errno;
    discard();
    return std::unexpected(CoreError::io_errno(error));
  }
  const int closed = ::close(std::exchange(fd_, -1));
  if (closed != 0 && errno != EINTR) {
    const int error = errno;
    discard();
    return std::unexpected(CoreError::io_errno(error));
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    discard();
    return std::unexpected(CoreError::io_errno(error));
  }
  done_ = true;
  // The rename itself must survive a power cut too.
  const int folder = ::open(temporary_folder_for(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync_retrying(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace tavorin::pdf
