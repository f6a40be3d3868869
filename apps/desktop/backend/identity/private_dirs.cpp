#include "identity/private_dirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "files/private_folders.h"
#include "identity/app_folders.h"

namespace tavorin::platform {

namespace {

// Narrows a folder of ours that others may enter; one owned by someone
// else is left alone (it cannot be changed anyway).
void narrow_to_owner(const std::filesystem::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
  if (info.st_uid != ::geteuid() || (info.st_mode & 077) == 0) return;
  (void)::chmod(folder.c_str(), info.st_mode & 0700);
}

}  // namespace

std::expected<void, std::error_code> create_private_dirs(const std::filesystem::path& folder) {
  return pdf::create_private_folders(folder, [](const std::filesystem::path& existing) {
    // Ours: the folder named after the application and those inside it.
    if (std::ranges::any_of(existing, [](const auto& part) { return part == kApplicationId; })) {
      narrow_to_owner(existing);
    }
  });
}

}  // namespace tavorin::platform
