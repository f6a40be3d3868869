/*
 * Hands out empty private files to print from, each in its own mkdtemp folder whose open
 * descriptor holds a lock for as long as the path is tracked. prepare registers the folder for
 * exit cleanup and records the descriptor and the slot in paths_; remove undoes both and deletes
 * the folder. The destructor removes whatever is left, and remove_stale clears folders of earlier
 * runs that no process holds locked.
 */
#include "core/print_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/exit_cleanup.h"

namespace tavorin::shell {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderPrefix = "tavorin-print-";

std::string system_text(int error) { return std::strerror(error); }

}  // namespace

PrintFiles::PrintFiles(fs::path root) : root_(std::move(root)) {}

// remove erases each entry from paths_, so the loop ends once every path handed out is gone.
PrintFiles::~PrintFiles() {
  while (!paths_.empty()) remove(paths_.begin()->first);
}

std::expected<std::string, std::string> PrintFiles::prepare(std::string_view name) {
  std::string folder = (root_ / (std::string(kFolderPrefix) + "XXXXXX")).string();
  // mkdtemp makes the folder with mode 0700: nobody else can read or swap the file.
  if (::mkdtemp(folder.data()) == nullptr) return std::unexpected(system_text(errno));
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // The lock stays taken while folder_fd is open, which is what remove_stale tests; on failure the
  // new empty folder is removed so nothing is left behind.
  if (folder_fd < 0 || ::flock(folder_fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (folder_fd >= 0) ::close(folder_fd);
    ::rmdir(folder.c_str());
    return std::unexpected(system_text(error));
  }
  // The slot is forgotten again on each failure below and in remove, so it stays tied to this one
  // folder.
  const int exit_slot = remember_folder_for_exit(folder_fd, folder);
  const std::string file_name(name);
  // O_EXCL with O_NOFOLLOW refuses a name that already exists or is a link, so the file handed out
  // is always newly made.
  const int file =
      ::openat(folder_fd, file_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) {
    const int error = errno;
    forget_folder_for_exit(exit_slot);
    ::close(folder_fd);
    ::rmdir(folder.c_str());
    return std::unexpected(system_text(error));
  }
  ::close(file);
  std::string path = (fs::path(folder) / file_name).string();
  paths_.emplace(path, Prepared{folder_fd, exit_slot});
  return path;
}

bool PrintFiles::owns(std::string_view path) const { return paths_.find(path) != paths_.end(); }

void PrintFiles::remove(std::string_view path) {
  const auto found = paths_.find(path);
  if (found == paths_.end()) return;
  forget_folder_for_exit(found->second.exit_slot);
  std::error_code ignored;
  // The folder holds only this file and, after a failed write, the writer's leftovers.
  fs::remove_all(fs::path(found->first).parent_path(), ignored);
  ::close(found->second.folder_fd);
  paths_.erase(found);
}

void PrintFiles::remove_stale(const fs::path& root, const timespec& started) {
  std::error_code error;
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const fs::path folder = it->path();
    if (!folder.filename().string().starts_with(kFolderPrefix)) continue;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
    // Compares ctime with this run's start to the nanosecond; a folder changed after that moment
    // is skipped, since another run that is starting may still be making it.
    const bool made_since = info.st_ctim.tv_sec > started.tv_sec ||
                            (info.st_ctim.tv_sec == started.tv_sec && info.st_ctim.tv_nsec > started.tv_nsec);
    if (made_since) continue;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // Locked: its application still runs.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
    ::close(fd);
  }
}

}  // namespace tavorin::shell
