// The one rule for addresses that leave the application for another program
// (the user's browser or mail program): the open_external command and the
// window's navigation and new-window policy both ask it, so no road out of
// the page hands over what another road refuses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavorin::backend {

// `address` trimmed of white space when it may be handed to the desktop's
// program for it: it begins with "http://", "https://" or "mailto:" (letters
// in any case) and has something after that, holds no control character
// (NUL, line breaks and the like could cut or split it on its way), and, as
// a mail address, asks the mail program to attach no file ("attach" or
// "attachment" among its parameters, in any letter case, percent-escaped
// or not). Nothing otherwise.
std::optional<std::string> openable_external_address(std::string_view address);

}  // namespace tavorin::backend
