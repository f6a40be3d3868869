// A command's reply, finished on the main loop by one of three routes: the
// answer in the body; a sealed copy of its bytes handed to the page; or the
// memory file the command wrote them into handed to the page, and kept for
// the page's next answers once it holds them.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "core/answer_files.h"
#include "gtk/command_run.h"
#include "gtk/ipc_reply.h"

namespace tavorin::shell {

class ShellApp;

// `view` is the requesting view; a memory file goes to it only while one
// of the shell's windows still shows it.
void deliver_command_outcome(ShellApp& shell, WebKitWebView* view, IpcReply reply, CommandOutcome outcome,
                             std::shared_ptr<AnswerFilePool> files);

}  // namespace tavorin::shell
