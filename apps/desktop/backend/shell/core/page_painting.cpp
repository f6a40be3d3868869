/*
 * Turns on CPU painting only when the variable is unset and /dev/dri lists no render node; a value
 * already set always wins.
 */
#include "core/page_painting.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace tavorin::shell {

bool has_gpu_render_node(const std::filesystem::path& dri_folder) {
  std::error_code error;
  // A missing or unreadable folder sets error and ends the loop, which counts as no render node.
  for (std::filesystem::directory_iterator it(dri_folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

void choose_page_painting() {
  if (std::getenv(kCpuPaintingVariable) != nullptr) return;
  if (has_gpu_render_node("/dev/dri")) return;
  ::setenv(kCpuPaintingVariable, "1", 0);
}

}  // namespace tavorin::shell
