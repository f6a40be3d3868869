// The application's only log: plain text lines in diagnostic.log in the
// application-data folder, written by the page (write_diagnostic) and, in
// self-test mode, by the start-up itself.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "errors/core_error.h"

namespace tavorin::backend {

inline constexpr std::string_view kDiagnosticLogName = "diagnostic.log";
// Written at start in self-test mode.
inline constexpr std::string_view kStartLine = "--- запуск приложения ---";

// `text` as one line of the log: a line feed is shown as "\n" and a carriage
// return as "\r"; the other line breaks (vertical tab, form feed, U+0085,
// U+2028, U+2029) become a space. So no caller can forge a line of its own.
std::string one_log_line(std::string_view text);

// Appends `line` (as `one_log_line`) and one line feed to diagnostic.log in `folder` (folder
// created private with its parents when missing; file created when missing,
// never truncated; opened and closed within the call). Answers the log's
// path; a folder, open or write failure is an Io error.
std::expected<std::filesystem::path, pdf::CoreError> append_diagnostic_line(
    const std::filesystem::path& folder, std::string_view line);

// Self-test mode: TAVORIN_SELFTEST is present in the environment, with any
// value (the empty one included). Read anew at each call.
bool selftest_mode();

}  // namespace tavorin::backend
