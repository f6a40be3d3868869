// What the page may reach and who may call the IPC scheme: the page lives
// only on its own origin; web links leave for the system browser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavorin::shell {

enum class NavigationVerdict {
  Allow,           // the page's own origin (and the empty or blob frames it makes)
  OpenExternally,  // a web or mail address the open_external rule accepts: the
                   // system's handler, never the web view
  Refuse,          // anything else, refused mail addresses that attach files among them
};

// The verdict on a navigation to `uri`, in the window or in a frame, or on
// a request for a new window: web and mail addresses are judged by the same
// rule as the open_external command (system/external_address.h).
NavigationVerdict judge_navigation(std::string_view uri);

// True when a command request may run: the page showing in the requesting
// web view is on the page's origin, and the request names that origin as
// its Origin (a frame with another or an opaque origin sends something else).
bool ipc_request_allowed(std::optional<std::string_view> origin_header, std::string_view view_uri);

// The command name in an IPC request path ("/render_page",
// "/plugin%3Awindow%7Cset_title"): percent-decoded, without the leading
// "/", non-empty valid UTF-8 without "/"; nothing otherwise.
std::optional<std::string> command_from_ipc_path(std::string_view path);

}  // namespace tavorin::shell
