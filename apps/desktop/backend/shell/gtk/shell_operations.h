// The shell's own operations the page calls ("plugin:<area>|<operation>"),
// each checked against the permission table first: the window's title and
// closing, the native dialogs, the application's name, identifier and
// version, and the restart. Granted operations this shell does not offer
// are refused with a plain text.
#pragma once

#include <string_view>

#include "gtk/ipc_reply.h"

namespace tavorin::shell {

class ShellApp;
class PageWindow;

void run_shell_operation(ShellApp& shell, PageWindow& window, std::string_view operation,
                         std::string_view body, IpcReply reply);

}  // namespace tavorin::shell
