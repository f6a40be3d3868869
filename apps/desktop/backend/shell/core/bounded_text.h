// Texts the page hands to the window and its dialogs (the window title, a
// dialog's title, message, filter names and default path) are cut to a
// bounded length: a title of megabytes ends the application with an error
// of the display server, a message of megabytes freezes the window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavorin::shell {

// More than any title or message the page means to show.
inline constexpr std::size_t kMaxShellTextChars = 4000;

// `text` when it has at most `max_chars` characters (UTF-8 code points);
// otherwise its first max_chars - 1 characters and "…". Never cuts inside a
// character.
std::string bounded_text(std::string_view text, std::size_t max_chars = kMaxShellTextChars);

}  // namespace tavorin::shell
