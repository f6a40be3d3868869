// Reading and writing whole files, with the system's error text on failure.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <vector>

#include "errors/core_error.h"

namespace tavorin::pdf {

inline constexpr const char* kFileTooLargeText = "файл слишком большой";

// The content of a regular file. A folder, a FIFO or a device is refused
// before anything is read (so the caller never blocks), as is a file longer
// than `size_limit` bytes (Io kFileTooLargeText). Failures are Io errors
// with the system's text.
std::expected<std::vector<std::uint8_t>, CoreError> read_regular_file(const std::filesystem::path& path,
                                                                      std::uint64_t size_limit = UINT64_MAX);

// Creates or truncates `path` and writes `bytes`. The file is the
// application's own and only the user may read it: created 0600, and an
// existing file of ours with wider permissions is narrowed to 0600. The
// descriptor is closed in every case; a partly written file is left in
// place on failure.
std::expected<void, CoreError> write_whole_file(const std::filesystem::path& path,
                                                std::span<const std::uint8_t> bytes);

}  // namespace tavorin::pdf
