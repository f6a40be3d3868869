/*
 * Finds the per-user temporary folder and makes the application's own folder inside it:
 * private_temp_dir builds the path from temporary_dir and the effective uid, creates it when
 * absent, then opens it without following links and checks owner and mode on that open descriptor
 * before answering the path.
 */
#include "identity/private_temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

namespace tavorin::platform {

std::filesystem::path temporary_dir() {
  if (const char* value = std::getenv("TMPDIR"); value && value[0] == '/') {
    return std::filesystem::path(value);
  }
  return "/tmp";
}

std::expected<std::filesystem::path, std::string> private_temp_dir() {
  const uid_t uid = ::geteuid();
  const std::filesystem::path dir = temporary_dir() / fmt::format("tavorin-{}", uid);
  // An existing entry is not an error here; whether it is a usable folder is decided below.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(std::string(std::strerror(errno)));
  }
  // Opened without following a link, so the checks below are about the
  // folder itself and not whatever a link would point to.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // O_NOFOLLOW makes a link fail with ELOOP, and O_DIRECTORY makes a plain file fail with
    // ENOTDIR.
    if (errno == ELOOP || errno == ENOTDIR) {
      return std::unexpected(fmt::format("{} не папка, а ссылка или файл", dir.string()));
    }
    return std::unexpected(std::string(std::strerror(errno)));
  }
  struct stat info {};
  std::string failure;
  if (::fstat(fd, &info) != 0) {
    failure = std::strerror(errno);
  } else if (info.st_uid != uid) {
    failure = fmt::format("папка {} принадлежит другому пользователю", dir.string());
  } else if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
    failure = std::strerror(errno);
  }
  ::close(fd);
  if (!failure.empty()) return std::unexpected(failure);
  return dir;
}

}  // namespace tavorin::platform
