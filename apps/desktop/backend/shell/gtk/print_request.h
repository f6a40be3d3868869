// One print request from the page until its job has ended, shared by the
// two ways a prepared file is printed: as it is, or drawn page by page.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "gtk/ipc_reply.h"

namespace tavorin::shell {

struct PrintRequest {
  std::string path;   // a file handed out by "plugin:print|prepare"
  std::string title;  // the job's name, shown in the print dialog
  std::shared_ptr<IpcReply> reply;
  GtkWindow* parent = nullptr;
  bool drawn_only = false;  // draw the pages even for a printer that takes PDF
  bool answered = false;

  // Answers the page once; later answers are dropped.
  void answer(IpcAnswer value);
  // The job is over (or never started): the file goes.
  void finish();
};

using RequestPtr = std::shared_ptr<PrintRequest>;

}  // namespace tavorin::shell
