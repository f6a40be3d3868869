/*
 * Maps a request path to a regular file inside a development page folder, refusing any path that
 * is not plain or that resolves outside the folder.
 */
#include "core/dev_page_folder.h"

#include <system_error>

namespace tavorin::shell {

namespace {

// Refuses backslashes, NUL bytes, empty segments such as those from "//" or a trailing slash, and
// "." or ".." segments.
bool plain_request_path(std::string_view path) {
  if (!path.starts_with('/')) return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  std::string_view rest = path.substr(1);
  while (true) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    rest = rest.substr(slash + 1);
  }
}

}  // namespace

std::optional<std::filesystem::path> dev_page_file(const std::filesystem::path& folder,
                                                   std::string_view request_path) {
  if (request_path.empty() || request_path == "/") request_path = "/index.html";
  if (!plain_request_path(request_path)) return std::nullopt;
  std::error_code error;
  const auto root = std::filesystem::canonical(folder, error);
  if (error) return std::nullopt;
  // Links are followed, so what counts is where the file really is.
  const auto file = std::filesystem::canonical(root / request_path.substr(1), error);
  if (error || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const auto inside = file.lexically_relative(root);
  // An empty result or a leading ".." means the resolved file lies outside the folder, for example
  // by way of a link.
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  return file;
}

}  // namespace tavorin::shell
