// Command requests from the page: POST ipc://localhost/<command> with the
// arguments as a JSON body. Only the page of the application's own origin,
// showing in one of our windows, is served. "plugin:..." names are shell
// operations (shell_operations.h), run at once on the main thread; every
// other name is the backend's command, queued for the command worker
// (commands run one at a time, in arrival order, off the main thread) and
// answered on the main thread when it is done.
#pragma once

#include <webkit2/webkit2.h>

namespace tavorin::shell {

class ShellApp;

void handle_ipc_request(ShellApp& shell, WebKitURISchemeRequest* request);

}  // namespace tavorin::shell
