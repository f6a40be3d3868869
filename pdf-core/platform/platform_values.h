// Values that differ by platform, kept in one place: the engine library's
// file name and folder, the application identifier and its per-user folders.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavorin::platform {

inline constexpr const char* kPdfiumLibraryName = "libpdfium.so";
inline constexpr const char* kPdfiumPlatformFolder = "linux-x64";
inline constexpr const char* kApplicationId = "app.tavorin.desktop";

// The packaged application's resource folder, relative to the executable's
// folder; the engine library ships in its "resources" subfolder.
inline constexpr const char* kResourceDirFromExecutable = "../lib/tavorin";

// $XDG_DATA_HOME/<id> (default ~/.local/share/<id>): the application-support folder.
// Answers the reason as text when neither XDG_DATA_HOME nor HOME is usable.
std::expected<std::filesystem::path, std::string> application_support_dir();

// $XDG_CACHE_HOME/<id> (default ~/.cache/<id>): the cache folder.
std::expected<std::filesystem::path, std::string> cache_dir();

// The picture cache, where pictures turned into PDF files are written
// (emptied at every start), inside the cache folder.
inline constexpr const char* kPictureCacheFolderName = "картинки";
std::expected<std::filesystem::path, std::string> picture_cache_dir();

// The saved-signature library's folder name inside the application-support folder.
inline constexpr const char* kSavedSignaturesFolderName = "signatures";

// The library holds the user's handwriting: only the user may enter it.
inline constexpr unsigned kSavedSignaturesDirMode = 0700;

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

}  // namespace tavorin::platform
