/*
 * Mounts a size-limited tmpfs on a fresh temporary folder so a test can run out of space. The
 * constructor stops at the first failing step, leaves mounted_ false and records why_not_. The
 * destructor undoes only the steps that succeeded.
 */
#include "testing/tiny_file_system.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <vector>

namespace tavorin::testing {

namespace fs = std::filesystem;

TinyFileSystem::TinyFileSystem(std::size_t bytes) {
  std::string pattern = (fs::temp_directory_path() / "tavorin-tiny-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    why_not_ = fmt::format("no folder to mount on: {}", std::strerror(errno));
    return;
  }
  path_ = pattern;
  const std::string options = fmt::format("size={},mode=0755", bytes);
  if (::mount("tavorin-tiny", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why_not_ = fmt::format("a tmpfs cannot be mounted here ({}); the test needs root", std::strerror(errno));
    return;
  }
  mounted_ = true;
}

TinyFileSystem::~TinyFileSystem() {
  // MNT_DETACH unmounts lazily, so a file a test left open does not block unmounting before the
  // folder is removed.
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  if (!path_.empty()) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
}

bool TinyFileSystem::make_read_only() const {
  return mounted_ && ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                             nullptr) == 0;
}

void TinyFileSystem::fill(std::string_view name) const {
  // The file is written in 4096-byte blocks until a write fails or writes nothing, and then byte
  // by byte, so no free byte is left. An open failure or write errors end it silently.
  const int fd = ::open((path_ / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::vector<char> zeros(4096, 0);
  while (::write(fd, zeros.data(), zeros.size()) > 0) {
  }
  // Whatever is left is less than a block: fill it byte by byte.
  while (::write(fd, zeros.data(), 1) > 0) {
  }
  ::close(fd);
}

}  // namespace tavorin::testing
