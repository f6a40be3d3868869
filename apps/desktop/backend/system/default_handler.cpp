/*
 * Opens an address through a launcher that tests install or, when none is set, through GIO's
 * default application for its scheme. The replacement lives in a function-local static shared by
 * every caller in the process.
 */
#include "system/default_handler.h"

#include <gio/gio.h>

namespace tavorin::backend {

namespace {

DefaultHandlerLauncher& replacement() {
  static DefaultHandlerLauncher launcher;
  return launcher;
}

std::expected<void, std::string> launch_with_gio(const std::string& uri) {
  g_autoptr(GError) error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
  // GIO may fail without filling in a message, so a fixed description is returned then.
  return std::unexpected(
      std::string(error && error->message ? error->message : "no program handles this address"));
}

}  // namespace

std::expected<void, std::string> open_with_default_handler(const std::string& uri) {
  // An empty std::function tests false, so resetting to an empty launcher sends calls back to GIO.
  if (replacement()) return replacement()(uri);
  return launch_with_gio(uri);
}

void replace_default_handler_launcher(DefaultHandlerLauncher launcher) {
  replacement() = std::move(launcher);
}

}  // namespace tavorin::backend
