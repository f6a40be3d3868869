#include "startup/picture_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "identity/app_folders.h"
#include "identity/private_temp_dir.h"

namespace tavorin::backend {

std::filesystem::path images_cache_dir() {
  if (auto folder = platform::picture_cache_dir()) return *folder;
  return platform::temporary_dir() / "картинки";
}

void purge_picture_cache(const std::filesystem::path& folder) {
  // Opened without following a link; every deletion below is relative to
  // this very folder, so nothing swapped in on the way is touched.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
    ::close(fd);
    return;
  }
  DIR* listing = ::fdopendir(fd);  // owns fd from here on
  if (!listing) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Without AT_REMOVEDIR subfolders stay; a link goes, not what it points to.
    (void)::unlinkat(fd, entry->d_name, 0);
  }
  ::closedir(listing);
}

}  // namespace tavorin::backend
