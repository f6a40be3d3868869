// The compiled-in application configuration: identity, the one window, the
// page's origin and the IPC origin. Nothing here is read at run time.
#pragma once

#include <string_view>

#include "shell_version.h"  // generated: kVersion

namespace tavorin::shell {

inline constexpr std::string_view kProductName = "TavorinPDF";
inline constexpr std::string_view kApplicationId = "app.tavorin.desktop";

// The one window the application opens.
inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr int kWindowWidth = 1240;
inline constexpr int kWindowHeight = 860;
inline constexpr int kWindowMinWidth = 720;
inline constexpr int kWindowMinHeight = 520;

// The page is served from memory on its own scheme; commands travel on the
// IPC scheme. Both are registered on the application's web context only.
inline constexpr std::string_view kPageScheme = "tavorin";
inline constexpr std::string_view kPageOrigin = "tavorin://localhost";
inline constexpr std::string_view kPageEntry = "tavorin://localhost/index.html";
inline constexpr std::string_view kIpcScheme = "ipc";
inline constexpr std::string_view kIpcOrigin = "ipc://localhost";

// The window-state file, in the application-data folder.
inline constexpr std::string_view kWindowStateFileName = ".window-state.json";

}  // namespace tavorin::shell
