/*
 * Replaces a target file through a temporary file beside it, so the target holds either its old
 * bytes or the complete new ones. create opens the temporary file exclusively and copies the
 * target's permission bits onto it; the caller writes through fd(). commit forces the file to
 * disk, closes it and renames it over the target. discard, also run by the destructor, closes and
 * removes the temporary file unless a commit already finished. The done_ flag is shared by these
 * methods and makes each of them act at most once.
 */
#include "compose/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fmt/format.h>
#include <utility>

#include "text/utf8.h"

namespace tavorin::pdf {

namespace {

namespace fs = std::filesystem;

// A bare file name has no parent, so "." is used; otherwise the folder could not be opened for its
// fsync.
std::string folder_of(const std::string& target) {
  const fs::path parent = fs::path(target).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// Retries only when a signal interrupts the call; any other failure is returned at once, with
// errno set.
int fsync_retrying(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

std::string temporary_path_for(const std::string& target) {
  const fs::path path(target);
  std::string name = path.filename().string();
  // For example, "/tmp/a.pdf" becomes "/tmp/.a.pdf.tavorin-tmp" and "a.pdf" becomes
  // ".a.pdf.tavorin-tmp".
  if (name.empty() || name == "." || name == "..") name = "output.pdf";
  const std::string file = fmt::format(".{}.tavorin-tmp", text::utf8_lossy(name));
  const fs::path parent = path.parent_path();
  return parent.empty() ? file : (parent / file).string();
}

std::expected<ReplacingFile, CoreError> ReplacingFile::create(const std::string& target) {
  if (target.empty()) return std::unexpected(CoreError::io_errno(ENOENT));
  if (target.find('\0') != std::string::npos) return std::unexpected(CoreError::io_errno(EINVAL));

  mode_t mode = 0666;  // before the process's file-creation mask
  bool keep_mode = false;
  struct stat existing {};
  // stat follows a link, so for a linked target the mode copied is the linked file's mode.
  if (::stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return std::unexpected(CoreError::io_errno(EISDIR));
    if (S_ISREG(existing.st_mode)) {
      // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
      // type.
      mode = existing.st_mode & 07777;
      keep_mode = true;
    }
  }

  const std::string temporary = temporary_path_for(target);
  // With O_EXCL, O_NOFOLLOW makes a link at the temporary path fail with EEXIST instead of being
  // opened.
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(temporary.c_str(), flags, 0666);
  if (fd < 0 && errno == EEXIST) {
    // Left behind by a save that never finished; unlink removes a link, not its target.
    ::unlink(temporary.c_str());
    fd = ::open(temporary.c_str(), flags, 0666);
  }
  if (fd < 0) return std::unexpected(CoreError::io_errno(errno));
  // The mode given to open is reduced by the file-creation mask; fchmod is not, so the new file
  // gets exactly the old bits.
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
  // done_ makes discard run once: after a commit or an earlier discard, nothing is closed or
  // removed again.
  if (done_) return;
  done_ = true;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());  // a failing removal is ignored
}

std::expected<void, CoreError> ReplacingFile::commit() {
  if (done_) return std::unexpected(CoreError::io_errno(EBADF));
  if (fsync_retrying(fd_) != 0) {
    const int error = errno;
    discard();
    return std::unexpected(CoreError::io_errno(error));
  }
  // fd_ is cleared before the check, so a later discard never closes the descriptor a second time.
  // EINTR is taken as closed.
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
  // Set only after the rename succeeds, so the destructor no longer removes anything at the
  // temporary path.
  done_ = true;
  // The rename itself must survive a power cut too.
  const int folder = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    // A failed folder fsync is ignored: the rename has already replaced the target, so the commit
    // reports success.
    fsync_retrying(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace tavorin::pdf
