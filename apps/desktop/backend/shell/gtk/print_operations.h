// Printing for the page. The page asks for a private path
// ("plugin:print|prepare"), writes the document there with apply_plan, then
// asks for it to be printed ("plugin:print|print" {path, title}): GTK's print
// dialog is shown, and only the pages chosen there are printed: a printer
// that takes PDF gets the file as it is (a copy of the chosen pages when not
// all are chosen), printing to a file writes the format chosen for it (PDF,
// or PostScript drawn through cairo), any other printer gets the pages drawn
// by the engine at the printer's resolution. The answer
// is true when a job was started and false when the person cancelled; the
// file is removed when the job ends or is cancelled. "plugin:print|discard"
// {path} removes a prepared file that will not be printed. Only paths handed
// out by "prepare" are printed or removed.
#pragma once

#include <string_view>

#include "gtk/ipc_reply.h"
#include "json/json_value.h"

namespace tavorin::shell {

class ShellApp;
class PageWindow;

bool is_print_operation(std::string_view operation);

void run_print_operation(ShellApp& shell, PageWindow& window, std::string_view operation,
                         const json::JsonValue& args, IpcReply reply);

}  // namespace tavorin::shell
