// The application's own folder inside the temporary folder, for files that
// other users must not replace or read (the sample document, the self-test
// file). Created with mode 0700 and checked on every use.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace tavorin::platform {

// The temporary folder: TMPDIR when it holds an absolute path, else /tmp.
std::filesystem::path temporary_dir();

// "<temporary folder>/tavorin-<uid>", created when missing. Refused when it
// is a symbolic link or not a folder, or belongs to another user; left with
// no access for group and others. Answers the reason as the system's text
// (or a sentence of ours) on failure.
std::expected<std::filesystem::path, std::string> private_temp_dir();

}  // namespace tavorin::platform
