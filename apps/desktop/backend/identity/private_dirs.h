// Folders of the application's own (data, cache) are private to the user.
#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace tavorin::platform {

// Creates `folder` and every missing parent with mode 0700 (before the
// umask); a file standing in the way fails with the system's error. Folders
// of the application's own (the one named after the application id and
// those inside it) that already exist with wider permissions, as an earlier
// version created them, are narrowed to 0700; other existing folders are
// left as they are.
std::expected<void, std::error_code> create_private_dirs(const std::filesystem::path& folder);

}  // namespace tavorin::platform
