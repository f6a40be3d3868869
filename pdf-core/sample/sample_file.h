// The sample document as a file the engine can read on demand.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "errors/core_error.h"

namespace tavorin::pdf {

inline constexpr const char* kSampleFileName = "Tavorin-пример.pdf";

// Writes the sample's bytes to "Tavorin-пример.pdf" in `folder` (the
// application's private temporary folder) and answers the file's path. The file is replaced
// whole (written beside it, then renamed over it), so a sample opened
// earlier keeps reading intact bytes. Fails with Io; no engine involved.
std::expected<std::string, CoreError> write_sample_file(const std::filesystem::path& folder);

}  // namespace tavorin::pdf
