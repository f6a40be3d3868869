#include "core/print_files.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tavorin::shell {

PrintFiles::PrintFiles(std::filesystem::path root) : root_(std::move(root)) {}

PrintFiles::~PrintFiles() {
  while (!paths_.empty()) remove(*paths_.begin());
}

std::expected<std::string, std::string> PrintFiles::prepare(std::string_view name) {
  std::string folder = (root_ / "tavorin-print-XXXXXX").string();
  // mkdtemp makes the folder with mode 0700: nobody else can read or swap the file.
  if (::mkdtemp(folder.data()) == nullptr) return std::unexpected(std::string(std::strerror(errno)));
  std::string path = (std::filesystem::path(folder) / std::string(name)).string();
  paths_.insert(path);
  return path;
}

bool PrintFiles::owns(std::string_view path) const { return paths_.find(path) != paths_.end(); }

void PrintFiles::remove(std::string_view path) {
  const auto found = paths_.find(path);
  if (found == paths_.end()) return;
  std::error_code ignored;
  // The folder holds only this file and, after a failed write, the writer's leftovers.
  std::filesystem::remove_all(std::filesystem::path(*found).parent_path(), ignored);
  paths_.erase(found);
}

}  // namespace tavorin::shell
