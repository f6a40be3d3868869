#include "startup/picture_cache.h"

#include <dirent.h>
#include <unistd.h>

#include "platform/platform_values.h"
#include "platform/private_temp_dir.h"

namespace tavorin::backend {

std::filesystem::path images_cache_dir() {
  if (auto folder = platform::picture_cache_dir()) return *folder;
  return platform::temporary_dir() / "картинки";
}

void purge_picture_cache(const std::filesystem::path& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // unlink refuses folders, so subfolders stay; a link goes, not what it points to.
    (void)::unlink((folder / name).c_str());
  }
  ::closedir(listing);
}

}  // namespace tavorin::backend
