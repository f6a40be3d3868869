/*
 * Decides what the web view may load and which IPC requests may run, and percent-decodes command
 * names from request paths; origin checks need the page origin followed by "/".
 */
#include "core/page_origin.h"

#include "core/app_config.h"
#include "system/external_address.h"
#include "text/percent_escape.h"
#include "text/utf8.h"

namespace tavorin::shell {

namespace {

bool on_page_origin(std::string_view uri) {
  return uri.starts_with(kPageOrigin) && uri.size() > kPageOrigin.size() && uri[kPageOrigin.size()] == '/';
}

}  // namespace

NavigationVerdict judge_navigation(std::string_view uri) {
  if (on_page_origin(uri)) return NavigationVerdict::Allow;
  if (uri == "about:blank" || uri == "about:srcdoc") return NavigationVerdict::Allow;
  if (uri.starts_with("blob:") && on_page_origin(uri.substr(5))) return NavigationVerdict::Allow;
  // Opened outside only when the rule gives back the address unchanged; any other answer means
  // refuse.
  if (backend::openable_external_address(uri) == uri) return NavigationVerdict::OpenExternally;
  return NavigationVerdict::Refuse;
}

bool ipc_request_allowed(std::optional<std::string_view> origin_header, std::string_view view_uri) {
  // The Origin must equal the page origin exactly, so a port, "null" or another site is refused.
  return origin_header && *origin_header == kPageOrigin && on_page_origin(view_uri);
}

std::optional<std::string> command_from_ipc_path(std::string_view path) {
  if (!path.starts_with('/')) return std::nullopt;
  path.remove_prefix(1);
  std::string name;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%') {
      const auto byte = text::percent_escape_at(path, i);
      if (!byte) return std::nullopt;
      name += *byte;
      // Skip the two hex digits just used; decoding first lets the checks below catch an escaped
      // "/" or NUL.
      i += 2;
    } else {
      name += path[i];
    }
  }
  if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
      !text::is_valid_utf8(name)) {
    return std::nullopt;
  }
  return name;
}

}  // namespace tavorin::shell
