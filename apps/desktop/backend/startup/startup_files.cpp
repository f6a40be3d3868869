/*
 * Filters command-line arguments down to existing regular files, keeping each one as given.
 */
#include "startup/startup_files.h"

#include <sys/stat.h>

namespace tavorin::backend {

std::vector<std::string> startup_file_args(std::span<const std::string> arguments) {
  std::vector<std::string> files;
  for (const std::string& argument : arguments) {
    if (argument.empty() || argument.front() == '-') continue;
    // c_str() would cut such a name at the NUL, so stat would look at a different file.
    if (argument.find('\0') != std::string::npos) continue;
    struct stat info {};
    if (::stat(argument.c_str(), &info) == 0 && S_ISREG(info.st_mode)) files.push_back(argument);
  }
  return files;
}

}  // namespace tavorin::backend
