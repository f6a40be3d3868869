// Creating folders that only the user may enter.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <system_error>

namespace tavorin::pdf {

// Creates `folder` and every missing parent with mode 0700 (before the
// umask); a file standing in the way fails with the system's error.
// `already_there` is told of each folder on the way that existed before.
std::expected<void, std::error_code> create_private_folders(
    const std::filesystem::path& folder,
    const std::function<void(const std::filesystem::path&)>& already_there = {});

// Makes a folder the way its owner wants it (the application narrows its
// own folders as well).
using FolderMaker = std::function<std::expected<void, std::error_code>(const std::filesystem::path&)>;

}  // namespace tavorin::pdf
