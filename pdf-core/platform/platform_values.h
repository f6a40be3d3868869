// Values that differ by platform, kept in one place: the engine library's
// file name and folder, the user's home folder and the font folders. The
// application's identity and its own folders belong to the application
// (apps/desktop/backend/identity/).
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavorin::platform {

inline constexpr const char* kPdfiumLibraryName = "libpdfium.so";
inline constexpr const char* kPdfiumPlatformFolder = "linux-x64";

// The packaged application's resource folder, relative to the executable's
// folder; the engine library ships in its "resources" subfolder.
inline constexpr const char* kResourceDirFromExecutable = "../lib/tavorin";

// The user's home folder: HOME when it is set and not empty, else the home
// folder the user database records for the current user.
std::expected<std::filesystem::path, std::string> home_dir();

// How the user database's home folder is found (nothing when it records
// none). Tests put their own in place; null puts the real lookup back.
using AccountHomeLookup = std::optional<std::string> (*)();
void set_account_home_lookup(AccountHomeLookup lookup);

// The folder of the running executable (from /proc/self/exe), or nothing.
std::expected<std::filesystem::path, std::string> executable_dir();

// The folders scanned for installed fonts.
std::vector<std::filesystem::path> system_font_dirs();

// Sans-serif font files with Cyrillic letters, best first, that text drawn
// as outlines (callout boxes) is set in; the first one that loads is used.
std::vector<std::filesystem::path> outline_text_font_candidates();

// Sans-serif font files that form answers are set in, best first: Latin,
// Cyrillic and Greek first, then fonts for Chinese, Japanese and Korean
// (those with TrueType outlines before those with CFF outlines). A
// character none of them has is looked for in every installed font.
std::vector<std::filesystem::path> answer_font_candidates();

}  // namespace tavorin::platform
