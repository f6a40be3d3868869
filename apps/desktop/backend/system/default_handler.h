// Handing an address to the program the user chose for it (browser, mail
// program), through GIO's default-application lookup. The address reaches
// the program as one argument; no shell ever sees it.
#pragma once

#include <expected>
#include <functional>
#include <string>

namespace tavorin::backend {

// Starts the default handler of `uri`'s scheme and returns without waiting
// for it. Answers the system's description when no program could be started.
std::expected<void, std::string> open_with_default_handler(const std::string& uri);

// Tests replace the system's launcher with their own; an empty function
// restores it.
using DefaultHandlerLauncher = std::function<std::expected<void, std::string>(const std::string& uri)>;
void replace_default_handler_launcher(DefaultHandlerLauncher launcher);

}  // namespace tavorin::backend
