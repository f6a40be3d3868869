// The web context every page view shares: persistent web data (local
// storage survives restarts) in the application's folders, the page's own
// scheme and the IPC scheme, the helper that runs in the web process, and,
// in automation mode, control by WebKitWebDriver.
#pragma once

#include <webkit2/webkit2.h>

#include "gtk/object_ref.h"

namespace tavorin::shell {

class ShellApp;

ObjectRef<WebKitWebContext> create_web_context(ShellApp& shell);

}  // namespace tavorin::shell
