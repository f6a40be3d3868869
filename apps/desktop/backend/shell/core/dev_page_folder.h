// Development builds only (TAVORIN_DEV_PAGE): the page's files read from the
// page build's output folder instead of the copy compiled in, so a page-only
// build and a reload show a change. A request reaches only a regular file
// inside that folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tavorin::shell {

// The file a request path names inside `folder` ("/" stands for
// "/index.html"), or nothing: a path not starting with "/", with an empty,
// "." or ".." segment, a backslash or a NUL, or one that leads (through a
// link) outside the folder or to anything but a regular file.
std::optional<std::filesystem::path> dev_page_file(const std::filesystem::path& folder,
                                                   std::string_view request_path);

}  // namespace tavorin::shell
