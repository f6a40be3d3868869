// Folders of the application's own (data, cache) are private to the user.
#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace tavorin::platform {

// Creates `folder` and every missing parent with mode 0700 (before the
// umask). An existing folder is left as it is; a file standing in the way
// fails with the system's error.
std::expected<void, std::error_code> create_private_dirs(const std::filesystem::path& folder);

}  // namespace tavorin::platform
