#include "files/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string_view>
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

// Links followed before the chain is taken for a loop, as the system does.
constexpr int kMostLinks = 40;

bool is_name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// `path` with every symbolic link at its end followed: the file a write
// must replace for the link to keep pointing at the new contents. A link
// to a file that does not exist yet gives that file's path.
std::expected<std::string, int> followed_links(std::string path) {
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) return path;
      return std::unexpected(errno);
    }
    if (!S_ISLNK(info.st_mode)) return path;
    std::string destination(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), destination.data(), destination.size());
    if (length < 0) return std::unexpected(errno);
    if (static_cast<std::size_t>(length) >= destination.size()) return std::unexpected(ENAMETOOLONG);
    destination.resize(static_cast<std::size_t>(length));
    const fs::path pointed(destination);
    path = pointed.is_absolute() ? destination : (fs::path(path).parent_path() / pointed).string();
  }
  return std::unexpected(ELOOP);
}

// The file name the user chose, for the messages.
std::string shown_name_of(const std::string& target) {
  const std::string name = fs::path(target).filename().string();
  return name.empty() ? target : name;
}

}  // namespace

bool is_temporary_file_name(std::string_view name) {
  const std::string_view suffix = kTemporarySuffix;
  if (name.size() != 11 + suffix.size() || name.front() != '.' || !name.ends_with(suffix)) return false;
  for (char c : name.substr(1, 10)) {
    if (!is_name_character(c)) return false;
  }
  return true;
}

void remove_abandoned_temporary_files(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  const int folder_fd = ::dirfd(listing);
  const uid_t user = ::geteuid();
  while (const dirent* entry = ::readdir(listing)) {
    if (!is_temporary_file_name(entry->d_name)) continue;
    const int fd = ::openat(folder_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // A living writer holds its lock until its file is renamed or removed.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == user &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(folder_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(listing);
}

std::string temporary_folder_for(const std::string& target) {
  const fs::path parent = fs::path(target).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::expected<ReplacingFile, CoreError> ReplacingFile::prepare(const std::string& target) {
  const std::string shown = shown_name_of(target);
  if (target.empty()) return std::unexpected(CoreError::io_saving(shown, ENOENT));
  if (target.find('\0') != std::string::npos) return std::unexpected(CoreError::io_saving(shown, EINVAL));
  auto replaced = followed_links(target);
  if (!replaced) return std::unexpected(CoreError::io_saving(shown, replaced.error()));

  mode_t mode = 0666;  // before the process's file-creation mask
  bool keep_mode = false;
  struct stat existing {};
  if (::stat(replaced->c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return std::unexpected(CoreError::io_saving(shown, EISDIR));
    // The rename would put the document in the place of a FIFO or a device.
    if (!S_ISREG(existing.st_mode)) return std::unexpected(CoreError::io_saving(shown, kNotARegularFileText));
    mode = existing.st_mode & 07777;
    keep_mode = true;
  }
  return ReplacingFile(std::move(*replaced), shown, mode, keep_mode);
}

std::expected<ReplacingFile, CoreError> ReplacingFile::create(const std::string& target) {
  auto file = prepare(target);
  if (!file) return file;
  if (auto opened = file->open(); !opened) return std::unexpected(opened.error());
  return file;
}

std::expected<void, CoreError> ReplacingFile::open() {
  if (fd_ >= 0) return {};
  if (done_) return std::unexpected(failure(EBADF));
  const std::string folder = temporary_folder_for(target_);
  remove_abandoned_temporary_files(folder);
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temporary = (fs::path(folder) / random_temporary_name()).string();
    const int fd = ::open(temporary.c_str(), flags, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(failure(errno));
    }
    // Locked before anything is written; a cleaner that took the file for
    // abandoned in the moment between has it locked or already removed:
    // then another name is drawn.
    struct stat own {
    }, named{};
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!locked || ::fstat(fd, &own) != 0 || ::lstat(temporary.c_str(), &named) != 0 ||
        own.st_ino != named.st_ino || own.st_dev != named.st_dev) {
      ::close(fd);
      continue;
    }
    if (keep_mode_ && ::fchmod(fd, mode_) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      return std::unexpected(failure(error));
    }
    temporary_ = temporary;
    fd_ = fd;
    return {};
  }
  return std::unexpected(failure(EEXIST));
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : target_(std::move(other.target_)),
      shown_name_(std::move(other.shown_name_)),
      temporary_(std::move(other.temporary_)),
      mode_(other.mode_),
      keep_mode_(other.keep_mode_),
      fd_(std::exchange(other.fd_, -1)),
      done_(std::exchange(other.done_, true)) {}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::discard() {
  if (done_) return;
  done_ = true;
  if (fd_ < 0) return;  // nothing was created
  // Removed while still locked, so no cleaner meets it half gone.
  ::unlink(temporary_.c_str());  // our own file, by its unique name; a failing removal is ignored
  ::close(std::exchange(fd_, -1));
}

std::expected<void, CoreError> ReplacingFile::commit() {
  if (done_) return std::unexpected(failure(EBADF));
  if (auto opened = open(); !opened) {
    done_ = true;
    return opened;
  }
  if (fsync_retrying(fd_) != 0) {
    const int error = errno;
    discard();
    return std::unexpected(failure(error));
  }
  // Renamed while still locked: a cleaner never takes it for abandoned.
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    discard();
    return std::unexpected(failure(error));
  }
  done_ = true;
  ::close(std::exchange(fd_, -1));  // the contents are on disk already: a late close error changes nothing
  // The rename itself must survive a power cut too.
  const int folder = ::open(temporary_folder_for(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync_retrying(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace tavorin::pdf
