// The application's identity and its per-user folders (XDG base folders
// joined with the application identifier).
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace tavorin::platform {

inline constexpr const char* kApplicationId = "app.tavorin.desktop";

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

}  // namespace tavorin::platform
